#pragma once
// The Lotus Domino upload writer ("Domino"): one index row becomes one new document in the
// upload type's Domino database, with its form, the row's document attached to the rich-text
// item "Attachment", an item for each mapped value, and the posting date; the form's formulas
// run first when the upload type asks. A document is saved only once every item was written.
// The Upload Admin grid's lists for Domino are ConnectorFieldLists'.

namespace Domino_Code {

[[nodiscard]] bool UploadDomino();

} // namespace Domino_Code
