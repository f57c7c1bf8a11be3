// Printer and output settings: the printer models, the high-resolution
// flag, and command 42 (envir), the settings dialogue.
#pragma once

extern int H_RES;  // graphics printed in the printer's high resolution

constexpr int kPrinterModels = 11;
// Model names (at most 20 characters each), indexed by PRINTER_NUM.
extern const char* const PRINTER_MODELS[kPrinterModels];

// The printer class of a model: 2 laser and ink-jet (PCL), 1 24-pin
// dot matrix, 0 the other dot-matrix printers.
int printer_type_of(int printer_num);

// Device and mode the graphics printing uses for the current settings
// (class 0: device 1, mode 1 or 2; class 1: device 1, mode 40 or 39;
// class 2: device 6, mode 3 or 1).
void printer_device_mode(int* device, int* mode);

int envir();  // command 42
