#pragma once

#include "framework/core/FileType.h"

// The program's three file types, made once at start-up and kept for the run.
namespace FileTypes {

void _Initialize();

const fw::FileType& pApplicationPrefs();    // the key/value files
const fw::FileType& pSpecialAny();          // anything may be dropped on the list
const fw::FileType& pSpecialApplication();  // applications, which can't be listed

}  // namespace FileTypes
