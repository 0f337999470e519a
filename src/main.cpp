/*
 * Passes the command-line arguments to _Main and returns its result as the exit status.
 */
#include "app/AppStartup.h"

int main(int argc, char** argv) { return _Main(argc, argv); }
