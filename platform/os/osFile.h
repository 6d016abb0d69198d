// Reading a host file that the user names (an option's file: the input
// script, the key map): apart from os.h so that its users alone take in the
// string header.
#pragma once

#include <string>

// Reads the whole file. Only a plain file is read (a folder, a pipe or a
// device is refused at once, never waited on: EISDIR or EINVAL); a link is
// followed, since the user named it. False with errno telling why.
bool osReadHostFile(const char* path, std::string& out);
