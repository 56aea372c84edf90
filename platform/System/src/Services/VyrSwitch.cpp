#include "VyrSwitch.h"

#include "VyrGetEnv.h"

#include <cstdlib>

VyrSwitch::VyrSwitch(const char* name) : _name(name ? name : "")
{
  if (const char* value = VyrGetEnv(_name.c_str()))
  {
    _on = true;
    _value = value;
  }
}

int VyrSwitch::IntValue(int fallback) const { return _on ? std::atoi(_value.c_str()) : fallback; }

double VyrSwitch::DoubleValue(double fallback) const { return _on ? std::atof(_value.c_str()) : fallback; }
