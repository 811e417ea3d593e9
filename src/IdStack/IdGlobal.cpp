#include "IdGlobal.h"

std::string Fetch(std::string& text, char delimiter)
{
    size_t at = text.find(delimiter);
    std::string field = text.substr(0, at);
    text = at == std::string::npos ? std::string() : text.substr(at + 1);
    return field;
}
