// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// What the engine prints before its console prompt, for the tests that run the executable.
#pragma once

#include <string>

#include "build_config.h"

inline const std::string BANNER = "Quillet v" QUILLET_VERSION ", web: https://quillet-chess.org \n"
                                  "13/11/2006, Quillet developers, Netherlands\n"
                                  "\n"
                                  "Quillet only supports the winboard interface.\n"
                                  "Type command quit to exit\n"
                                  "\n";
inline const std::string PROMPT = "quillet> ";
// The feature lines that open the answer to "protover", before the option features.
inline const std::string FEATURE_LINES =
    "feature sigint=0 sigterm=0 setboard=1 draw=0 colors=0 myname=\"Quillet v" QUILLET_VERSION
    "\"\n"
    "feature analyze=1 ping=1\n"
    "feature smp=1\n";
