// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The quillet executable: the whole engine lives in the core library.
#include "frontend/frontend.h"

int main(int argc, char **argv) { return run_command_line(argc, argv); }
