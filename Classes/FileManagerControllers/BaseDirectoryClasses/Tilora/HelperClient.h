#pragma once

// The helper client that the App Vault screens and the browser's App Vault button talk
// through: AppsDataCache::sharedInstance(), unless another client has been put in its place
// (tests run a home screen of their own and give its client here).
//
// Callers on worker threads keep the pointer they were handed for the whole request, so a
// client replaced meanwhile stays alive until they are done.

#include <memory>

class AppsDataCache;

std::shared_ptr<AppsDataCache> helperClient();
// Null puts the shared instance back.
void setHelperClient(std::shared_ptr<AppsDataCache> client);
