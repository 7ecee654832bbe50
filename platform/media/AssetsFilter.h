#pragma once

// Which assets of an album a group shows and counts.
enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };
