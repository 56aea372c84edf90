// The errors manager keeps one record per partition tag, any number without one, and lists the
// records of a type once.
#include "VyrEQelAdvancedMesherErrorsManager.h"

#include <gtest/gtest.h>

TEST(AdvancedMesherErrors, RecordsByTagAndByType)
{
  auto* manager = new VyrEQelAdvancedMesherErrorsManager();
  const double here[3] = {1.0, 2.0, 3.0};
  const double there[3] = {4.0, 5.0, 6.0};
  manager->AddError(7, 4, 2, here);
  manager->AddError(7, 5, 2, there);  // replaces the record of tag 7
  manager->AddError(0, 4, 2, here);
  manager->AddError(0, 4, 2, there);  // without a tag every record is kept

  int type = 0;
  int level = 0;
  double position[3] = {};
  ASSERT_TRUE(manager->GetError(7, type, level, position));
  EXPECT_EQ(type, 5);
  EXPECT_EQ(position[2], 6.0);
  EXPECT_FALSE(manager->GetError(8, type, level, position));
  EXPECT_EQ(type, 0);

  VyrQelArrayOfPtr records;
  manager->GetErrors(4, records);
  manager->GetErrors(4, records);  // a second call adds nothing
  EXPECT_EQ(records.Size(), 2);

  manager->RemoveError(7);
  EXPECT_FALSE(manager->GetError(7, type, level, position));
  manager->RemoveAllErrors();
  VyrQelArrayOfPtr none;
  manager->GetErrors(4, none);
  EXPECT_EQ(none.Size(), 0);
  manager->Release();
}
