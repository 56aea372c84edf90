// A smart handle on a component: it holds one reference and gives it back when it goes.
//
// Made from a pointer or handle of the same interface (or a derived one) it takes a reference;
// made from any other component it asks that component for T by QueryInterface and is null when
// the interface is not there. Every `X_var` of the code is `VyrHandle<X>`.
#pragma once

#include "VyrBaseUnknown.h"

#include <type_traits>
#include <utility>

template <class T>
class VyrHandle
{
public:
  VyrHandle() = default;
  VyrHandle(std::nullptr_t) {}

  template <class U>
  VyrHandle(U* object)
  {
    Assign(object);
  }
  VyrHandle(const VyrHandle& other) { Assign(other._pointer); }
  VyrHandle(VyrHandle&& other) noexcept : _pointer(std::exchange(other._pointer, nullptr)) {}
  template <class U>
  VyrHandle(const VyrHandle<U>& other)
  {
    Assign(static_cast<U*>(other));
  }
  ~VyrHandle() { Reset(); }

  VyrHandle& operator=(const VyrHandle& other)
  {
    if (this != &other)
    {
      T* previous = _pointer;
      _pointer = nullptr;
      Assign(other._pointer);
      if (previous)
        previous->Release();
    }
    return *this;
  }
  VyrHandle& operator=(VyrHandle&& other) noexcept
  {
    if (this != &other)
    {
      Reset();
      _pointer = std::exchange(other._pointer, nullptr);
    }
    return *this;
  }
  template <class U>
  VyrHandle& operator=(U* object)
  {
    T* previous = _pointer;
    _pointer = nullptr;
    Assign(object);
    if (previous)
      previous->Release();
    return *this;
  }
  template <class U>
  VyrHandle& operator=(const VyrHandle<U>& other)
  {
    return *this = static_cast<U*>(other);
  }
  VyrHandle& operator=(std::nullptr_t)
  {
    Reset();
    return *this;
  }

  // Replaces the held component by the one `object` answers for `iid` (null when it does not).
  void CastTo(VyrBaseUnknown* object, const IID& iid)
  {
    void* found = nullptr;
    if (object && FAILED(object->QueryInterface(iid, &found)))
      found = nullptr;
    Reset();
    _pointer = static_cast<T*>(found);
  }

  // Takes over a reference that the caller already holds, without taking another one.
  void Attach(T* object)
  {
    Reset();
    _pointer = object;
  }
  // Hands the reference over to the caller; the handle is null afterwards.
  T* Detach() { return std::exchange(_pointer, nullptr); }

  void Reset()
  {
    if (T* previous = std::exchange(_pointer, nullptr))
      previous->Release();
  }

  T* operator->() const { return _pointer; }
  T& operator*() const { return *_pointer; }
  operator T*() const { return _pointer; }
  T* Get() const { return _pointer; }

private:
  template <class U>
  void Assign(U* object)
  {
    if (!object)
      return;
    if constexpr (std::is_convertible_v<U*, T*>)
    {
      _pointer = object;
      _pointer->AddRef();
    }
    else
    {
      void* found = nullptr;
      if (SUCCEEDED(static_cast<VyrBaseUnknown*>(object)->QueryInterface(T::ClassId(), &found)))
        _pointer = static_cast<T*>(found);
    }
  }

  T* _pointer = nullptr;
};

using VyrBaseUnknown_var = VyrHandle<VyrBaseUnknown>;
