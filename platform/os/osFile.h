// Opening a host file by a name that comes from outside the program (an
// option's file, a file of the disc or of the save folder, a shot, a log the
// user asked for): apart from os.h so that its users alone take in the
// string header.
//
// Every such opener goes through osOpenPlainFile, so that nothing but a
// plain file is ever read, written or waited on: the file is opened without
// waiting (a pipe with nobody at its other end, put where a file belongs,
// would hold the game in open() for ever, deaf even to SIGTERM), refused
// unless it proves a plain file (a folder: EISDIR; a pipe, a device or a
// socket: EINVAL), and only then emptied and made blocking again.
#pragma once

#include <cstdio>
#include <string>

#include <fcntl.h>

// Opens path (relative to the folder descriptor at, AT_FDCWD for the
// working folder) with open(2)'s flags (O_CLOEXEC is added; O_TRUNC empties
// the file only once it proves plain) and, when it creates the file, mode.
// The descriptor, or -1 with errno telling why.
int osOpenPlainFile(const char* path, int flags, unsigned mode = 0666, int at = AT_FDCWD);
// The same refusal for a descriptor its caller opened itself, with
// O_NONBLOCK (the disc opens beneath its folder through openat2): 0 once
// it is a plain file, emptied when empty is set, blocking again; else the
// errno of the refusal. The descriptor stays open either way.
int osKeepPlainFile(int fd, bool empty);
// osOpenPlainFile as a stdio stream; mode is fopen's ("rb", "wb", "ab").
// Null with errno telling why.
FILE* osOpenPlainStream(const char* path, const char* mode);
// The reason for an errno of these openers in words, for messages: "not a
// plain file (a pipe, a device or a socket)" for EINVAL, strerror's text for
// the rest.
const char* osPlainFileError(int err);

// Reads the whole file. Only a plain file is read (a folder, a pipe or a
// device is refused at once, never waited on: EISDIR or EINVAL); a link is
// followed, since the user named it. False with errno telling why.
bool osReadHostFile(const char* path, std::string& out);
