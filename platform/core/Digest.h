#pragma once

#include <string>

// Lowercase hex MD5 of the bytes (Qt's implementation).
std::string md5Hex(const std::string& bytes);
