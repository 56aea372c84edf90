// The module object: the table of the registration functions of the loaded code.
//
// Each registration (an interface declared, an implementation entered in the dictionary) is one
// static registrar object in the source of its class; constructing it only appends its function to
// the table. The functions run once, in the order of the table, the first time the object model
// needs the dictionary (and again for any added later, by a library loaded afterwards), so that
// nothing depends on the order in which static objects are constructed.
#pragma once

#include <cstddef>

class VyrModule
{
public:
  using Registration = void (*)();

  // Appends a registration function to the table.
  static void Add(Registration function);

  // Runs every registration not run yet. Thread-safe; registrations run under the object
  // model's lock, and may look up meta-objects but not query interfaces.
  static void Load();

  // The number of registration functions in the table, run or not.
  static std::size_t Size();
};

// One registration: `static const VyrRegistrar registrar([] { ... });` in a class's source.
struct VyrRegistrar
{
  explicit VyrRegistrar(VyrModule::Registration function) { VyrModule::Add(function); }
};
