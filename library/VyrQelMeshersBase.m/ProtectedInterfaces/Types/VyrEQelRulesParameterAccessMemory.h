// The parameter access of a rules mesher or of its topology: a parameter is read from the mesher's
// rules-mesher adapter, from the parameters stored on the mesh part, or from the rule set, under the
// component "Mesh" (for the mesher objects) or "Topology".
#pragma once

#include "VyrIQelParameterAccess.h"
#include "VyrString.h"

class VyrEQelRulesParameterAccessMemory : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelRulesParameterAccessMemory)

public:
  VyrEQelRulesParameterAccessMemory();
  ~VyrEQelRulesParameterAccessMemory() override;

  HRESULT GetParameter(const char* name, VyrQelListOfPath& paths) override;
  HRESULT GetParameter(const char* name, unsigned char& value) override;
  HRESULT GetParameter(const char* name, VyrUnicodeString& value) override;
  HRESULT GetParameter(const char* name, double& value) override;
  HRESULT GetParameter(const char* name, int& value) override;
  HRESULT GetParameterStamp(const char* name, unsigned int& stamp) override;
  HRESULT GetBagStamp(unsigned int& stamp) override;
  HRESULT RemoveParameters() override;
  HRESULT UpdateBag() override;
  unsigned char IsBagUpToDate() override;
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override;

private:
  VyrString _component;
};
