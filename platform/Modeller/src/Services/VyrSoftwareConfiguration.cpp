/*
 * Keeps a list of update strings, turns it into one flat run of bytes and back, and lets
 * VyrTopData hold a counted reference to such a list. Copying a VyrTopData shares the
 * configuration and does not duplicate it.
 */
#include "VyrSoftwareConfiguration.h"

#include "VyrFillDictionary.h"
#include "VyrTopData.h"

VYR_DEFINE_CLASS(VyrSoftwareConfiguration, VyrBaseUnknown);

// Bytes: the updates, each followed by a zero byte.
VyrSoftwareConfiguration::VyrSoftwareConfiguration() = default;

VyrSoftwareConfiguration::VyrSoftwareConfiguration(const char* bytes, std::size_t length)
{
  std::string current;
  for (std::size_t i = 0; bytes && i < length; ++i)
  {
    if (bytes[i] == '\0')
    {
      _updates.push_back(current);
      current.clear();
    }
    else
      current += bytes[i];
  }
  // A last update that lacks its zero byte is kept too: the bytes a, 0, b give "a" and "b". An
  // empty update exists only through its zero, so a, 0, 0 gives "a" and "".
  if (!current.empty())
    _updates.push_back(current);
}

void VyrSoftwareConfiguration::Update(const char* text) { _updates.emplace_back(text ? text : ""); }

std::vector<char> VyrSoftwareConfiguration::Stream() const
{
  std::vector<char> bytes;
  for (const std::string& update : _updates)
  {
    bytes.insert(bytes.end(), update.begin(), update.end());
    bytes.push_back('\0');
  }
  return bytes;
}

bool VyrSoftwareConfiguration::IsEqual(const VyrSoftwareConfiguration* other) const
{
  return other && other->_updates == _updates;
}

VyrTopData::VyrTopData(VyrSoftwareConfiguration* configuration) : _configuration(configuration)
{
  if (_configuration)
    _configuration->AddRef();
}

VyrTopData::~VyrTopData()
{
  if (_configuration)
    _configuration->Release();
}

VyrTopData::VyrTopData(const VyrTopData& other) : VyrTopData(other._configuration) {}

VyrTopData& VyrTopData::operator=(const VyrTopData& other)
{
  SetSoftwareConfiguration(other._configuration);
  return *this;
}

void VyrTopData::SetSoftwareConfiguration(VyrSoftwareConfiguration* configuration)
{
  // AddRef comes before Release so that setting the configuration already held cannot drop its
  // last reference in between.
  if (configuration)
    configuration->AddRef();
  if (_configuration)
    _configuration->Release();
  _configuration = configuration;
}
