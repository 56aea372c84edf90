// vyrqel: from a STEP part to a mesh in one command (vyrqel --help).
#include "VyrHostOptions.h"
#include "VyrHostRun.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
  VyrHostOptions options;
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::cerr << "vyrqel: " << message << "\n";
    return kExitRefused;
  }
  switch (VyrHostParseOptions(argc, argv, options, std::cout, message))
  {
    case VyrHostParsed::Done:
      return kExitMeshed;
    case VyrHostParsed::Refused:
      std::cerr << "vyrqel: " << message << "\n";
      return kExitRefused;
    case VyrHostParsed::Run:
      break;
  }
  return VyrHostRun(options, std::cout, std::cerr);
}
