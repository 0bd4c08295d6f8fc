#!/usr/bin/env bash
# Missing and refused images: the loader's line on standard output, in load
# order, and a plain white cube in place of the image, while the other cube
# keeps its own. The fixture images have one colour each, so whichever way a
# cube has turned, its centre shows that colour.
# shellcheck source=demo_session.sh
source "$(dirname "$0")/demo_session.sh"

white="255 255 255"
orange="255 136 0"  # exact in 4 bits a channel
blue="0 136 255"
grey_refusal="Must be LUMINANCE or ALPHA greyscale"

# case | Orvane1.tga | vozevi2.tga | standard output | left cube | right cube
cases=(
  "both load|rgb FF8800|rle 0088FF||$orange|$blue"
  "first missing|none|rle 0088FF|File not found - Orvane1.tga|$white|$blue"
  "both missing|none|none|File not found - Orvane1.tga
File not found - vozevi2.tga|$white|$white"
  "first greyscale|grey|rle 0088FF|$grey_refusal - Orvane1.tga|$white|$blue"
  "second greyscale|rgb FF8800|grey|$grey_refusal - vozevi2.tga|$orange|$white"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' name first second output left right <<<"$entry"
  right=${right%$'\n'}
  echo "--- $name"
  demo_new_workdir
  # shellcheck disable=SC2086  # kind and colour are two words
  demo_image Orvane1.tga $first
  # shellcheck disable=SC2086
  demo_image vozevi2.tga $second
  demo_start || continue
  demo_wait_drawn
  expect_colour "$name: left cube" "$(demo_pixel "$left_cube_x" "$cube_y")" "$left"
  expect_colour "$name: right cube" "$(demo_pixel "$right_cube_x" "$cube_y")" "$right"
  expect_eq "$name: background" "$(demo_pixel 350 40)" "0 0 0"
  expect_eq "$name: standard output while running" "$(demo_output stdout)" "$output"
  demo_keys Escape
  expect_eq "$name: exit status" "$(demo_wait_exit 5)" 0
  expect_eq "$name: standard output" "$(demo_output stdout)" "$output"
done
demo_finish
