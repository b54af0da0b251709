# Prints how long the install script takes on the small synthetic fixture beside
# the cost of merely starting PowerShell, and how long the script's delta
# expansion takes to build a 16 MiB file. A figure to read, not a test.
#   pwsh -NoProfile -File installer/payload/tests/bench.ps1 [-Runs 5]
param([int]$Runs = 5, [string]$Pwsh)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'
Import-Module (Join-Path $PSScriptRoot 'Fixture.psm1') -Force
if ($Pwsh) { Set-Pwsh $Pwsh } else { $Pwsh = (Get-Command pwsh).Source }

function Get-Median([double[]]$Values) {
    $sorted = @($Values | Sort-Object)
    return $sorted[[int][Math]::Floor($sorted.Count / 2)]
}

$work = Join-Path ([IO.Path]::GetTempPath()) ('pello-bench-' + [Guid]::NewGuid().ToString('N'))
$payload = New-Payload (Join-Path $work 'p1') 1
$template = New-Game (Join-Path $work 'template')

$bare = @(); $install = @(); $second = @(); $uninstall = @()
for ($i = 0; $i -lt $Runs; $i++) {
    $t = [Diagnostics.Stopwatch]::StartNew()
    & $Pwsh -NoProfile -Command exit
    $bare += $t.Elapsed.TotalMilliseconds

    $game = Join-Path $work "game$i"
    Copy-Item -LiteralPath $template -Destination $game -Recurse
    foreach ($step in 'install', 'second', 'uninstall') {
        $t = [Diagnostics.Stopwatch]::StartNew()
        $r = Invoke-Installer $payload $game -Uninstall:($step -eq 'uninstall')
        $ms = $t.Elapsed.TotalMilliseconds
        if ($r.Exit -ne 0) { throw "$step failed: $($r.Err)" }
        Set-Variable -Name $step -Value ((Get-Variable -Name $step -ValueOnly) + $ms)
    }
}
'{0,-44} {1,8:N0} ms' -f 'pwsh -NoProfile -Command exit (baseline)', (Get-Median $bare)
'{0,-44} {1,8:N0} ms' -f 'install, fresh game (fixture)', (Get-Median $install)
'{0,-44} {1,8:N0} ms' -f 'install again, nothing to do', (Get-Median $second)
'{0,-44} {1,8:N0} ms' -f 'uninstall', (Get-Median $uninstall)

# The script's own Expand-Delta, taken from its syntax tree.
$ast = [Management.Automation.Language.Parser]::ParseFile((Get-ScriptUnderTest), [ref]$null, [ref]$null)
$expand = $ast.Find({ param($n) $n -is [Management.Automation.Language.FunctionDefinitionAst] -and $n.Name -eq 'Expand-Delta' }, $true)
. ([scriptblock]::Create($expand.Extent.Text))

$source = New-Bytes 9 (1024 * 1024)
$sourcePath = Join-Path $work 'source'
[IO.File]::WriteAllBytes($sourcePath, $source)
$shapes = [ordered]@{
    '16 MiB from 16 copies of 1 MiB' = @(1..16 | ForEach-Object { , @(0, 1048576) })
    '16 MiB from 256 copy + literal runs of 64 KiB' = @(1..128 | ForEach-Object { , @(0, 65536); , @(-1, (New-Bytes $_ 65536)) })
    '16 MiB from 4096 copies of 4 KiB' = @(1..4096 | ForEach-Object { , @((($_ * 4096) % 1044480), 4096) })
}
foreach ($name in $shapes.Keys) {
    $deltaPath = Join-Path $work 'delta'
    [IO.File]::WriteAllBytes($deltaPath, (New-Pld1 $shapes[$name]))
    $times = @()
    for ($i = 0; $i -lt $Runs; $i++) {
        $out = Join-Path $work "out$i"
        $t = [Diagnostics.Stopwatch]::StartNew()
        Expand-Delta $sourcePath $deltaPath $out
        $times += $t.Elapsed.TotalMilliseconds
        Remove-Item -LiteralPath $out
    }
    '{0,-44} {1,8:N0} ms' -f "Expand-Delta: $name", (Get-Median $times)
}
$t = [Diagnostics.Stopwatch]::StartNew()
[IO.File]::WriteAllBytes((Join-Path $work 'copy'), [byte[]]::new(16777216))
'{0,-44} {1,8:N0} ms' -f 'baseline: WriteAllBytes of 16 MiB', $t.Elapsed.TotalMilliseconds

Remove-Item -LiteralPath $work -Recurse -Force
