// The graphics printer: ESC/P dot-matrix (device 1) and PCL raster
// (device 6) output of a rectangle of the graphics screen, through the
// printer ports or into a ".PRN" file. Messages of this layer go to the
// standard error stream; results are small integer codes.
#pragma once

// Called with the printer status byte after a printer error: nonzero
// retries, zero abandons the print.
using PrinterErrorHandler = int (*)(int status);

// Device states.
enum : int { kDeviceNone = 0, kDeviceEscP = 1, kDevicePcl = 6, kDeviceAborted = 9 };

// Select device and mode, read the display, set the page and the frames.
// Returns the vertical magnification, 0 when the device, the mode or the
// screen mode cannot be used (the layer is then in state 9).
int InitDevice(int device, int mode, int to_file, const char* file_name, int wide_paper,
               int upright, int invert, int fixed_scale, PrinterErrorHandler handler);
// Print the picture and close the device: 0, or 9 after an error.
int PostDevice();
// The state (0 none, 1 or 6 ready, 9 aborted).
int GetDeviceState();

// Screen rectangle to print (corners in any order, clamped to the screen);
// fits and centres the picture in the printer frame. Returns the vertical
// magnification.
int SetScreenFrame(int x1, int y1, int x2, int y2);
void GetScreenFrame(int* x1, int* y1, int* x2, int* y2);
int GetMaxScreenX();
int GetMaxScreenY();

// Printer frame in 1/1000 inch; setting it re-fits the screen frame and
// returns the vertical magnification. GetPrinterFrame gives the edges of
// the fitted picture.
int SetPrinterFrame(int left, int top, int right, int bottom);
void GetPrinterFrame(int* left, int* top, int* right, int* bottom);
int GetMaxPrinterX();  // page width, 1/1000 inch
int GetMaxPrinterY();  // page length, 1/1000 inch

// Magnifications: dots across per pixel, dot lines per screen line.
void GetMatrixPrinter(int* h, int* v);
void SetMatrixPrinter(int h, int v);

// Picture edges in printer dots (inclusive) and the dot resolution.
void GetPictureDots(int* left, int* top, int* right, int* bottom);
void GetDeviceResolution(int* dpi_across, int* dpi_down);

// Port 0-2 (LPT1-LPT3) and its tests.
void SetLptPort(int port);
int GetLptPort();
// Test mode 1 is the standard test; any other compares (status & mask)
// with mask.
void SetTestAndMaskCustom(int status_test, int status_mask, int put_test, int put_mask);
void GetTestAndMaskCustom(int* status_test, int* status_mask, int* put_test, int* put_mask);
// Retry count (0: wait by time-out instead) and time-out in BIOS ticks.
void SetRetryAndTimeOut(int retry, int timeout_ticks);
void GetRetryAndTimeOut(int* retry, int* timeout_ticks);
void ReceptionDeluxe(int port, int status_test, int status_mask, int put_test, int put_mask,
                     int retry, int timeout_ticks);
void ReceptionCustom();
// The flagged printer error (0 when none); clears the flag.
int GetLastError();
