#pragma once
// The QAS interface's search window, drawn here for the QAS stand-in (QasLibrary.h): the
// addresses in a pick-one list (TrimPickOne_Dialog, shown modally through ShowModal, so tests
// answer it by its controls), each address's lines joined by ", ".

// Makes the list the interface's search window (Qas::SetSearchWindow).
void InstallQasSearchWindow();
