#pragma once

// What the document helper and the office converter leave in the application's home when the
// vault ends without stopping them (killed, crashed): the helper's scratch folders under tmp/
// ("documents-XXXXXX", holding the suite's own scratch files and certificate stores), the
// converter's output folders ("document-XXXXXX", holding converted documents in the clear), the
// office profile's lock file and the office suite's own lock inside the profile (both naming the
// user and the host). All of them go when their owner ends in a normal run; this removes them
// at the next launch.

class DocumentHelperLeftovers {
public:
    // Removes the folders of those names directly in tmp/, except the running helper's, and
    // the profile's two locks when no living process holds the profile. Never follows a link. Called at
    // launch, before any document is opened.
    static void remove();
};
