#pragma once

// The Search tab's Tab order, in the order a person fills the tab in: the criteria frame by
// frame (category, keywords, price, location, seller type), then Search, Save Search,
// Save Ad and Clear, then the results and Current Ads grids.

class MainForm;

void SetSearchTabOrder(MainForm& form);
