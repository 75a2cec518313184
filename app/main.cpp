/*
 * Starts the program through programMain, with no launch callback.
 */
#include "app/ProgramMain.h"

int main(int argc, char** argv) { return programMain(argc, argv); }
