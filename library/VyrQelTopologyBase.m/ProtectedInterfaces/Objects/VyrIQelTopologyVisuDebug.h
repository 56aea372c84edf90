// The host's debug drawing of a topology: points, vectors, objects and labels drawn over the
// topology while a developer follows an algorithm. The library declares it and draws through it
// when a topology offers it; a topology that does not is no error for the callers.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrQelTopologicalObject;

extern const IID IID_VyrIQelTopologyVisuDebug;

class VyrIQelTopologyVisuDebug : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologyVisuDebug)

public:
  // Colours as the host's palette numbers them.
  enum VyrQelVisuDedugColor : int {
    Black = 0,
    Red = 1,
    Green = 2,
    Blue = 3,
    Yellow = 4,
    Magenta = 5,
    Cyan = 6,
    White = 7,
    Orange = 8,
    Debug = 247,  // the colour of the edge angle samples
  };
  // Where a label sits against its point.
  enum VyrQelVisuDebugAnchorPoint : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
  };

  virtual HRESULT DrawPoint(const double point[3], VyrQelVisuDedugColor colour, int size, int style) = 0;
  virtual HRESULT DrawVector(const double origin[3], const double vector[3], VyrQelVisuDedugColor colour) = 0;
  virtual HRESULT DrawLine(const double start[3], const double end[3], VyrQelVisuDedugColor colour,
                           int width) = 0;
  virtual HRESULT DrawObject(VyrQelTopologicalObject* object, VyrQelVisuDedugColor colour, int width) = 0;
  virtual HRESULT DrawText(const double point[3], const char* text, VyrQelVisuDedugColor colour,
                           VyrQelVisuDebugAnchorPoint anchor) = 0;
  virtual HRESULT Clear() = 0;
};

using VyrIQelTopologyVisuDebug_var = VyrHandle<VyrIQelTopologyVisuDebug>;
