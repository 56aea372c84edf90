#include "VyrSysLogAbend.h"

#include "VyrDevLog.h"

#include <string>

void VyrSysLogAbend(const char* text)
{
  if (!VyrDevLog::IsOn())
    return;
  VyrDevLog::Write(std::string("Abend: ") + (text ? text : ""));
}
