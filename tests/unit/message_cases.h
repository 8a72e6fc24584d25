// Every numbered run-time error with its text, and numbers without one.
#pragma once

#include <utility>

#include "runtime/run_time_error.h"

// Pairs error codes with the texts that the table and report tests expect, where codes without a
// text of their own, such as 1 and 255, stand for the fallback "Unprintable error".
inline constexpr std::pair<ErrorCode, const char*> MESSAGE_CASES[] = {
    {5, "Illegal function call"}, {6, "Overflow"},           {11, "Division by zero"},
    {13, "Type mismatch"},        {14, "Out of string space"}, {24, "Device timeout"},
    {25, "Device fault"},         {27, "Out of paper"},      {57, "Device I/O error"},
    {68, "Device unavailable"},   {70, "Permission denied"}, {71, "Disk not ready"},
    {72, "Disk-media error"},     {1, "Unprintable error"},  {255, "Unprintable error"},
};
