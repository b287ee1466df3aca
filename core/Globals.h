#pragma once
// Program-wide state that every subsystem shares.
#include <QString>
#include <cstdint>

// Text naming the operation in progress; set before risky steps, sent with error reports.
extern QString TrappingString;
// Stop flag of long operations: -1 asks the running operation to stop.
extern int16_t bCancelProcess;
