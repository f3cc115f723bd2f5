// Program texts handed to wx.
#pragma once

#include "platform/TextEncoding.h"

#include <string>
#include <wx/string.h>

namespace uiwx
{

// The program's texts are UTF-8; wx shows a text that is not as nothing at all, so such a text is
// shown as its CP1252 reading. Not for paths: their bytes are the file's name.
inline wxString Wx(const std::string& s)
{
    return wxString::FromUTF8(mv::ToUtf8(s));
}

} // namespace uiwx
