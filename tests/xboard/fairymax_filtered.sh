#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

# Fairy-Max 5.0b as an xboard opponent, minus the "computer" line xboard sends at the start of
# every match game: that build crashes on it about every other time when it has to move first,
# which ends the whole match. Everything else passes through unchanged.
FAIRYMAX=$(command -v fairymax || echo /usr/games/fairymax)
# Empty arguments are dropped: tourney-manager starts every engine with one, which Fairy-Max
# would take for the name of its piece-description file.
for arg do
    shift
    [ -n "$arg" ] && set -- "$@" "$arg"
done
grep --line-buffered -v '^computer$' | "$FAIRYMAX" "$@"
