/*
 * Wraps the FieldReaders readers. A null argument becomes a failed check, and the end of the file
 * becomes the -1 or -1.0 marker.
 */
#include "VQTextReaders.h"

#include "FieldReaders.h"
#include "VQCheck.h"

#include <cstring>

int ReadInt(std::FILE* f)
{
  if (!VQ_CHECK(f != NULL))
    return -1;
  return fields::NextDigits(f).value_or(-1);
}

double ReadReal(std::FILE* f)
{
  if (!VQ_CHECK(f != NULL))
    return -1.0;
  return fields::NextUnsignedReal(f).value_or(-1.0);
}

bool ReadLine(std::FILE* f, char* buffer, size_t buffer_size)
{
  if (!VQ_CHECK(buffer != NULL) || !VQ_CHECK(buffer_size != 0))
    return false;
  buffer[0] = '\0';
  if (!VQ_CHECK(f != NULL))
    return false;
  std::size_t count = 0;
  // A last line with no line end still counts as a line.
  return fields::ReadLineChars(f, buffer, buffer_size, &count) != EOF || count > 0;
}

double StringToReal(const char* s)
{
  if (!VQ_CHECK(s != NULL))
    return -1.0;
  const double v = StrtodC(s);
  // A result of 0 may come from a text that is not a number, so only the listed texts count as 0.
  if (v != 0)
    return v;
  if (std::strcmp(s, ".0") == 0 || std::strcmp(s, "0") == 0 || std::strcmp(s, "0.0") == 0)
    return 0.0;
  return -1.0;
}
