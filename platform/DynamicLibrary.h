#pragma once
// Loading a shared library by full path and finding its entry points: dlopen
// on Linux, LoadLibraryExW on Windows. Plain C++ (no Qt), as the OCR engine
// library uses it too. Libraries loaded here stay loaded for the process.
#include <filesystem>

namespace DynamicLibrary {
// Nullptr when the file is missing or cannot be loaded.
void* open(const std::filesystem::path& path);
// Nullptr when the library has no such entry point.
void* symbol(void* library, const char* name);
// The folder of the executable or library that holds address; empty when unknown.
std::filesystem::path folderOf(const void* address);
}
