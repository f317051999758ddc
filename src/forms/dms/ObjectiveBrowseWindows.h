#pragma once
// The Objective browse windows as the connector opens them (Objective70_Code::BrowseWindows):
// the folder and file tree, the group and user chooser, and the workflow chooser.

// Makes these windows the connector's browse windows.
void InstallObjectiveBrowseWindows();
