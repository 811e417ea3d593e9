// Text routines of the socket layer.
#pragma once

#include <string>

// Takes the part of text before the first delimiter and removes it from text
// together with the delimiter; without a delimiter the whole text is taken
// and nothing remains.
std::string Fetch(std::string& text, char delimiter = '.');
