/*
 * Checks the content type chosen from a path's extension, with application/octet-stream for
 * whatever is not recognised.
 */
#include "shell/content_type.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ContentType, FitsTheFileKind) {
  // The less obvious rows: ".PNG" shows that case is ignored, and "/assets.d/file" that a dot in a
  // folder name does not start an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/assets/index-abc.css", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/a.webp", "image/webp"},
      {"/assets/a.PNG", "image/png"},
      {"/assets/a.jpg", "image/jpeg"},
      {"/assets/a.jpeg", "image/jpeg"},
      {"/brain/brain-regions.glb", "model/gltf-binary"},
      {"/assets/beat.mp3", "audio/mpeg"},
      {"/assets/clap.wav", "audio/wav"},
      {"/assets/data.json", "application/json"},
      {"/assets/font.woff2", "font/woff2"},
      {"/LICENSE", "application/octet-stream"},
      {"/assets.d/file", "application/octet-stream"},
      {"/assets/x.unknown", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(shell::content_type_for(path), type) << path;
}

}  // namespace
