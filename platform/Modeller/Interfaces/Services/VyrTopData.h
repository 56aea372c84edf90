// The data every topological operator of the modeller runs with: the software configuration
// (one reference held, may be null) and an optional journal of what the operator did, unused here.
#pragma once

class VyrSoftwareConfiguration;

class VyrTopData
{
public:
  explicit VyrTopData(VyrSoftwareConfiguration* configuration = nullptr);
  ~VyrTopData();
  VyrTopData(const VyrTopData& other);
  VyrTopData& operator=(const VyrTopData& other);

  VyrSoftwareConfiguration* GetSoftwareConfiguration() const { return _configuration; }
  void SetSoftwareConfiguration(VyrSoftwareConfiguration* configuration);

private:
  VyrSoftwareConfiguration* _configuration = nullptr;
};
