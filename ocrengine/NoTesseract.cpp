// The Tesseract reader of a build without Tesseract (Windows): there is none.
#include "ocrengine/TesseractReader.h"

bool tesseractAvailable() { return false; }

void* createTesseractReader(const std::vector<std::pair<std::string, std::vector<char>>>*) { return nullptr; }

bool runTesseractReader(void*, const uint8_t*, int, int, int64_t, int, std::vector<RecognizedLine>*) { return false; }
