// What the host does before a fatal guest fault ends the process.
#pragma once

// Called once, just before the process is aborted (null: nothing). The
// runtime has the saves the game made before the fault written here.
void guest_fault_set_before_exit(void (*before_exit)());
