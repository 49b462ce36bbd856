// file_stream: the file streams behind ReadStream and WriteStream (stream.h), which say what they
// do; this folder's own business.
#pragma once

#include <string>

#include "stream.h"

namespace orbivane {

// A file opened for reading; nullptr when it cannot be opened.
Ref<Stream> OpenFileToRead(const std::string& path);
// A file to be written beside its target and put in its place at Close; nullptr when it cannot be.
Ref<Stream> OpenFileToWrite(const std::string& path);

}  // namespace orbivane
