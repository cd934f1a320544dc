// The quillet executable: the whole engine lives in the core library.
#include "frontend/frontend.h"

int main(int argc, char **argv) { return run_command_line(argc, argv); }
