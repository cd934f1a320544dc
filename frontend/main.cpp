// The quillet executable: the whole engine lives in the core library.
#include "frontend/frontend.h"

int main() { return run_engine(); }
