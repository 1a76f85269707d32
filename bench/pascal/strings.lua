-- Lua builds long strings through a table of parts (its idiom for s := s + x)
local parts = {}
local total = 0
for i = 1, 300000 do
  local line = "item " .. tostring(i) .. ";"
  total = total + #line
  parts[#parts + 1] = line
end
local s = table.concat(parts)
print(#s .. " " .. total .. " " .. string.find(s, "item 299999;", 1, true))
