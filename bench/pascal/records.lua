local ps = {}
local grid = {}
for x = 1, 100 do
  local row = {}
  for y = 1, 100 do row[y] = 0 end
  grid[x] = row
end
for i = 0, 999 do
  ps[i + 1] = { x = i % 100, y = (i * 7) % 100, vx = 1 + i % 7, vy = 1 + i % 5 }
end
for step = 1, 3000 do
  for i = 1, 1000 do
    ps[i].x = (ps[i].x + ps[i].vx) % 100
    ps[i].y = (ps[i].y + ps[i].vy) % 100
    grid[ps[i].x + 1][ps[i].y + 1] = grid[ps[i].x + 1][ps[i].y + 1] + 1
  end
end
local sum = 0
for i = 0, 99 do
  for j = 0, 99 do
    sum = sum + grid[i + 1][j + 1] * (i + j)
  end
end
print(sum)
