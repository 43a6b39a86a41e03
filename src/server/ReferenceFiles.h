#pragma once

// The three reference files (categories, regions, countries) in the program
// folder: fetched again when the start-up configuration says they are out of
// date, the previous copy kept as "old" + name while fetching, and read into
// the reference tables at every start. A file that cannot be read is replaced
// by its backup, or fetched once more.

#include <functional>
#include <QString>

// Fetches what is out of date or missing, loads the three tables, then the user's own
// categories. True in every case: no failure ends the start.
bool LoadReferenceData();

// Fetches one file into the program folder, keeping the old copy as the backup;
// asks Retry/Cancel while the fetch fails. True when the file exists
// afterwards.
bool DownloadReferenceFile(const QString& name);

// Read one file into its table. True when read (or the user chose to go on with
// what could be read); false when the user asked for the file to be fetched
// again.
bool LoadCategories();
bool LoadRegions();
bool LoadCountries();

// The own-ads side installs the loading of the user's own categories, the last
// step.
void SetCustomCategoriesLoader(std::function<void()> loader);
