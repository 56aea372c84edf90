// A topology specification that does nothing of its own and counts what its registry tells it.
#pragma once

#include "VyrIQelTopologySpecification.h"

class VyrTestTopologySpecification : public VyrIQelTopologySpecification
{
public:
  HRESULT Apply() override { return S_OK; }
  void SetCreationNumber(unsigned) override {}
  HRESULT GetCreationNumber(unsigned& number) override
  {
    number = 0;
    return S_OK;
  }
  bool IsValidSelection(int, VyrBaseUnknown**) override { return true; }
  void OnUnregister() override { ++unregistered; }
  void OnRegister() override { ++registered; }
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject&) override { return S_OK; }
  HRESULT PostApply() override { return S_OK; }
  HRESULT RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>&) override { return S_OK; }

  int registered = 0;
  int unregistered = 0;
};
