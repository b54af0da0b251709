# Runs gui-install.ps1 the way the installer does against small synthetic game
# folders and checks what it leaves behind. One line per case; exits non-zero
# when any case fails.
param([string]$Pwsh, [string]$Only)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'
Import-Module (Join-Path $PSScriptRoot 'Fixture.psm1') -Force
Import-Module (Join-Path $PSScriptRoot 'Check.psm1') -Force
if ($Pwsh) { Set-Pwsh $Pwsh }
Set-CaseFilter $Only

$work = Join-Path ([IO.Path]::GetTempPath()) ('pello-script-test-' + [Guid]::NewGuid().ToString('N'))
[void][IO.Directory]::CreateDirectory($work)
# The game folder name carries spaces, brackets (wildcards to PowerShell's
# path cmdlets) and CJK letters, as real install paths may.
$gameName = 'Pello 游戏 [Steam]'
$live = 'Pello-简繁汉化'
$backupDir = "$live/backup-26789631"
$managed = 'PelloRezozaze_Data/Managed'

$templates = Join-Path $work 'templates'
$null = New-Game (Join-Path $templates 'game')
$null = New-Payload (Join-Path $templates 'p1') 1
$null = New-Payload (Join-Path $templates 'p2') 2

$caseNumber = 0
# A fresh game folder and fresh copies of both releases' payloads.
function New-CaseFolder {
    $script:caseNumber++
    $dir = Join-Path $work ('case' + $script:caseNumber)
    [void][IO.Directory]::CreateDirectory($dir)
    Copy-Item -LiteralPath (Join-Path $templates 'game') -Destination (Join-Path $dir $gameName) -Recurse
    Copy-Item -LiteralPath (Join-Path $templates 'p1') -Destination (Join-Path $dir 'p1') -Recurse
    Copy-Item -LiteralPath (Join-Path $templates 'p2') -Destination (Join-Path $dir 'p2') -Recurse
    [pscustomobject]@{ Dir = $dir; Game = (Join-Path $dir $gameName); P1 = (Join-Path $dir 'p1'); P2 = (Join-Path $dir 'p2') }
}

$installed = 'Installed. Start Pello Rezozaze from Steam.'
$restored = 'Original game files restored.'

Invoke-Case 'fresh install patches both assemblies, places runtime and assets, keeps backups' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    Assert-Installed $c.Game $c.P1 1
}

Invoke-Case 'second install changes nothing' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    $before = Get-Snapshot $c.Game
    $times = Get-ChildItem -LiteralPath $c.Game -Recurse -File | ForEach-Object { "$($_.FullName) $($_.LastWriteTimeUtc.Ticks)" }
    Start-Sleep -Milliseconds 20
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    Assert-Unchanged $before $c.Game
    $timesAfter = Get-ChildItem -LiteralPath $c.Game -Recurse -File | ForEach-Object { "$($_.FullName) $($_.LastWriteTimeUtc.Ticks)" }
    Assert-Equal ($times -join "`n") ($timesAfter -join "`n") 'modification times'
}

Invoke-Case 'install over an earlier release replaces its assemblies, runtime and assets' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    Assert-Succeeded (Invoke-Installer $c.P2 $c.Game) $installed
    Assert-Installed $c.Game $c.P2 2
}

Invoke-Case 'install with one assembly patched rebuilds and backs up only the other' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    $tmp = Join-Path $c.Game "$managed/Unity.TextMeshPro.dll"
    Copy-Item -LiteralPath (Join-Path $c.Game "$backupDir/Unity.TextMeshPro.dll") -Destination $tmp -Force
    Remove-Item -LiteralPath (Join-Path $c.Game "$backupDir/Unity.TextMeshPro.dll")
    $csharp = Get-Item -LiteralPath (Join-Path $c.Game "$managed/Assembly-CSharp.dll")
    $stamp = $csharp.LastWriteTimeUtc
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    Assert-Installed $c.Game $c.P1 1
    Assert-Equal $stamp (Get-Item -LiteralPath $csharp.FullName).LastWriteTimeUtc 'Assembly-CSharp.dll untouched'
}

Invoke-Case 'uninstall puts the originals back and removes the runtime' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game -Uninstall) $restored
    Assert-Unpatched $c.Game
    Assert-True (Test-Path -LiteralPath (Join-Path $c.Game "$live/zh-CN.tsv")) 'live patch folder removed'
    Assert-True (Test-Path -LiteralPath (Join-Path $c.Game "$backupDir/Assembly-CSharp.dll")) 'backup removed'
    Assert-Empty (Get-Leftovers $c.Game) 'left behind'
}

Invoke-Case 'uninstall of an earlier release with the later payload' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    Assert-Succeeded (Invoke-Installer $c.P2 $c.Game -Uninstall) $restored
    Assert-Unpatched $c.Game
}

Invoke-Case 'uninstall with nothing installed succeeds and changes nothing' {
    $c = New-CaseFolder
    $before = Get-Snapshot $c.Game
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game -Uninstall) $restored
    Assert-Unchanged $before $c.Game
    Assert-True (-not (Test-Path -LiteralPath (Join-Path $c.Game $live))) 'live patch folder created'
}

Invoke-Case 'relative game folder and trailing separator are made absolute' {
    $c = New-CaseFolder
    Assert-Succeeded (Invoke-Installer $c.P1 ($gameName + '/') -WorkingDirectory $c.Dir) $installed
    Assert-Installed $c.Game $c.P1 1
}

# Refusals: each leaves every game file as it was.
$refusals = @(
    @{ Name = 'uninstall of a patched game without a backup'; Uninstall = $true; Message = 'Backup verification failed for Assembly-CSharp.dll.'
        Setup = { param($c) Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed; Remove-Item -LiteralPath (Join-Path $c.Game $backupDir) -Recurse } }
    @{ Name = 'missing game executable'; Message = 'Place the patch beside PelloRezozaze.exe.'
        Setup = { param($c) Remove-Item -LiteralPath (Join-Path $c.Game 'PelloRezozaze.exe') } }
    @{ Name = 'game executable is a folder'; Message = 'Place the patch beside PelloRezozaze.exe.'
        Setup = { param($c) Remove-Item -LiteralPath (Join-Path $c.Game 'PelloRezozaze.exe'); [void](New-Item -ItemType Directory -Path (Join-Path $c.Game 'PelloRezozaze.exe')) } }
    @{ Name = 'wrong build'; Message = 'Unsupported game build. This patch supports version 1.0.2, Steam BuildID 26789631.'
        Setup = { param($c) [IO.File]::AppendAllText((Join-Path $c.Game 'PelloRezozaze_Data/data.unity3d'), 'x') } }
    @{ Name = 'unexpected assembly'; Message = 'Unexpected game assembly Unity.TextMeshPro.dll. Restore the matching game version first.'
        Setup = { param($c) [IO.File]::AppendAllText((Join-Path $c.Game "$managed/Unity.TextMeshPro.dll"), 'x') } }
    @{ Name = 'unexpected assembly on uninstall'; Uninstall = $true; Message = 'Unexpected game assembly Assembly-CSharp.dll. Restore the matching game version first.'
        Setup = { param($c) [IO.File]::AppendAllText((Join-Path $c.Game "$managed/Assembly-CSharp.dll"), 'x') } }
    @{ Name = 'unrecognized runtime'; Message = 'Unrecognized localization runtime.'
        Setup = { param($c) [IO.File]::WriteAllText((Join-Path $c.Game "$managed/PelloLocalization.dll"), 'someone else') } }
    @{ Name = 'unrecognized runtime on uninstall'; Uninstall = $true; Message = 'Unrecognized localization runtime.'
        Setup = { param($c) [IO.File]::WriteAllText((Join-Path $c.Game "$managed/PelloLocalization.dll"), 'someone else') } }
    @{ Name = 'runtime of a later release is not recognised by an earlier one'; Message = 'Unrecognized localization runtime.'; Payload = 'P1'
        Setup = { param($c) Assert-Succeeded (Invoke-Installer $c.P2 $c.Game) $installed } }
    @{ Name = 'tampered asset'; Message = 'Patch asset verification failed: zh-CN.tsv'
        Setup = { param($c) [IO.File]::AppendAllText((Join-Path $c.P1 'zh-CN.tsv'), 'x') } }
    @{ Name = 'tampered asset with a Chinese name (UTF-8 on standard error)'; Message = 'Patch asset verification failed: signs/zh-CN/路牌.png'
        Setup = { param($c)
            [IO.File]::WriteAllText((Join-Path $c.P1 'signs/zh-CN/路牌.png'), 'x')
            $list = Get-Content -Raw (Join-Path $c.P1 'gui-files.json') | ConvertFrom-Json
            $list += [pscustomobject]@{ name = 'signs/zh-CN/路牌.png'; hash = '00' * 32 }
            [IO.File]::WriteAllText((Join-Path $c.P1 'gui-files.json'), (ConvertTo-Json $list)) } }
    @{ Name = 'asset name leaving the patch folder'; Message = 'Patch asset verification failed: ../escape.txt'
        Setup = { param($c)
            [IO.File]::WriteAllText((Join-Path $c.Dir 'escape.txt'), 'x')
            $list = Get-Content -Raw (Join-Path $c.P1 'gui-files.json') | ConvertFrom-Json
            $list += [pscustomobject]@{ name = '../escape.txt'; hash = Get-FileDigest (Join-Path $c.Dir 'escape.txt') }
            [IO.File]::WriteAllText((Join-Path $c.P1 'gui-files.json'), (ConvertTo-Json $list)) } }
    @{ Name = 'tampered runtime'; Message = 'Localization runtime verification failed.'
        Setup = { param($c) [IO.File]::AppendAllText((Join-Path $c.P1 'payload/PelloLocalization.dll'), 'x') } }
    @{ Name = 'tampered font'; Message = 'Font verification failed: jf-openhuninn-2.1.ttf'
        Setup = { param($c) [IO.File]::AppendAllText((Join-Path $c.P1 'fonts/jf-openhuninn-2.1.ttf'), 'x') } }
    @{ Name = 'assemblies listed in another order'; Message = 'Invalid patch manifest.'
        Setup = { param($c) $m = Read-Manifest $c.P1; $m.files = @($m.files[1], $m.files[0]); Write-Manifest $c.P1 $m } }
    @{ Name = 'assembly name in another letter case'; Message = 'Invalid patch manifest.'
        Setup = { param($c) $m = Read-Manifest $c.P1; $m.files[0].name = 'assembly-csharp.dll'; Write-Manifest $c.P1 $m } }
    @{ Name = 'build number that is not a number'; Message = 'Invalid patch manifest.'
        Setup = { param($c) $m = Read-Manifest $c.P1; $m.build = '../../elsewhere'; Write-Manifest $c.P1 $m } }
    @{ Name = 'rebuilt assembly with the wrong digest'; Message = 'Output verification failed for Unity.TextMeshPro.dll.'
        Setup = { param($c) $m = Read-Manifest $c.P1; $m.files[1].target = '00' * 32; Write-Manifest $c.P1 $m } }
    @{ Name = 'broken delta in the payload'; Message = 'Invalid patch header.'
        Setup = { param($c) [IO.File]::WriteAllBytes((Join-Path $c.P1 'payload/Assembly-CSharp.dll.delta'), [Text.Encoding]::ASCII.GetBytes('PLDX')); Update-AssetList $c.P1 } }
    @{ Name = 'corrupt backup of an assembly to rebuild'; Message = 'Backup verification failed for Assembly-CSharp.dll.'; Payload = 'P2'
        Setup = { param($c) Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed; [IO.File]::AppendAllText((Join-Path $c.Game "$backupDir/Assembly-CSharp.dll"), 'x') } }
    @{ Name = 'a folder where an asset must go (rolled back mid-apply)'; Message = $null
        Setup = { param($c) [void][IO.Directory]::CreateDirectory((Join-Path $c.Game "$live/zh-TW.tsv")) } }
    @{ Name = 'a folder where the last asset must go on an upgrade (rolled back mid-apply)'; Message = $null; Payload = 'P2'
        Setup = { param($c)
            Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
            # The last asset's target becomes a folder, so every earlier
            # replacement of the upgrade has to be undone.
            Remove-Item -LiteralPath (Join-Path $c.Game "$live/payload/manifest.json")
            [void][IO.Directory]::CreateDirectory((Join-Path $c.Game "$live/payload/manifest.json")) } }
)
foreach ($case in $refusals) {
    Invoke-Case "refused: $($case.Name)" {
        $c = New-CaseFolder
        & $case.Setup $c
        $before = Get-Snapshot $c.Game
        $payload = $c.P1
        if ($case.ContainsKey('Payload')) { $payload = $c.($case.Payload) }
        $r = Invoke-Installer $payload $c.Game -Uninstall:([bool]$case['Uninstall'])
        if ($null -eq $case.Message) {
            Assert-Equal 1 $r.Exit "exit status (stdout: $($r.Out.Trim()))"
            Assert-True ($r.Err.Trim() -ne '') 'no error text'
        } else {
            Assert-Failed $r $case.Message
        }
        Assert-Equal '' $r.Out.Trim() 'standard output'
        Assert-Unchanged $before $c.Game
    }
}

Invoke-Case 'the game running from this folder is refused; a copy elsewhere is not' {
    $c = New-CaseFolder
    $game = [Diagnostics.Process]::Start((Join-Path $c.Game 'PelloRezozaze.exe'), '3600')
    try {
        Start-Sleep -Milliseconds 200
        $before = Get-Snapshot $c.Game
        Assert-Failed (Invoke-Installer $c.P1 $c.Game) 'Close Pello Rezozaze first.'
        Assert-Failed (Invoke-Installer $c.P1 $c.Game -Uninstall) 'Close Pello Rezozaze first.'
        # The same folder reached through a symbolic link.
        $link = Join-Path $c.Dir 'link to the game'
        [void][IO.Directory]::CreateSymbolicLink($link, $c.Game)
        Assert-Failed (Invoke-Installer $c.P1 $link) 'Close Pello Rezozaze first.'
        Assert-Unchanged $before $c.Game
    } finally {
        $game.Kill(); $game.WaitForExit()
    }
    $other = Join-Path $c.Dir 'other'
    [void][IO.Directory]::CreateDirectory($other)
    Copy-Item -LiteralPath (Join-Path $c.Game 'PelloRezozaze.exe') -Destination $other
    $elsewhere = [Diagnostics.Process]::Start((Join-Path $other 'PelloRezozaze.exe'), '3600')
    try {
        Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
    } finally {
        $elsewhere.Kill(); $elsewhere.WaitForExit()
    }
}

Invoke-Case 'a second installer on the same folder, spelled in other letter case, is refused' {
    $c = New-CaseFolder
    # Another process holds the lock, keyed as the script keys it, for the
    # lower-case spelling of the folder.
    $holder = Join-Path $c.Dir 'hold.ps1'
    Set-Content -LiteralPath $holder -Value @'
param([string]$Path)
$key = [Convert]::ToHexString([Security.Cryptography.SHA256]::HashData([Text.Encoding]::UTF8.GetBytes($Path.ToUpperInvariant())))
$mutex = [Threading.Mutex]::new($false, 'Local\PelloLocalization-' + $key)
if (-not $mutex.WaitOne(0)) { 'not held'; exit 1 }
'held'
[void][Console]::In.ReadLine()
$mutex.ReleaseMutex()
'@
    $psi = [Diagnostics.ProcessStartInfo]::new((Get-Command pwsh).Source)
    foreach ($a in @('-NoProfile', '-File', $holder, $c.Game.ToLowerInvariant())) { $psi.ArgumentList.Add($a) }
    $psi.RedirectStandardInput = $true
    $psi.RedirectStandardOutput = $true
    $p = [Diagnostics.Process]::Start($psi)
    try {
        Assert-Equal 'held' $p.StandardOutput.ReadLine() 'holder'
        $before = Get-Snapshot $c.Game
        Assert-Failed (Invoke-Installer $c.P1 $c.Game) 'Another patch installer is running.'
        Assert-Failed (Invoke-Installer $c.P1 ($c.Game + '/') -Uninstall) 'Another patch installer is running.'
        Assert-Unchanged $before $c.Game
    } finally {
        $p.StandardInput.Close()
        [void]$p.WaitForExit(30000)
    }
    Assert-Succeeded (Invoke-Installer $c.P1 $c.Game) $installed
}

Invoke-Case 'two overlapping installers on one folder, one through a symbolic link: the second is refused' {
    $c = New-CaseFolder
    $link = Join-Path $c.Dir 'link to the game'
    [void][IO.Directory]::CreateSymbolicLink($link, $c.Game)
    # The first run stops, holding the lock, where it reads the asset list: a
    # FIFO that gets its content only once the second run has been refused.
    $assets = Join-Path $c.P1 'gui-files.json'
    $content = [IO.File]::ReadAllBytes($assets)
    [IO.File]::Delete($assets)
    & mkfifo -- $assets
    Assert-Equal 0 $LASTEXITCODE 'mkfifo'
    $first = Start-Installer $c.P1 $c.Game
    $fed = $false
    try {
        # The backup folder is made just before the asset list is read.
        $backup = Join-Path $c.Game $backupDir
        $deadline = [DateTime]::UtcNow.AddSeconds(60)
        while (-not [IO.Directory]::Exists($backup)) {
            if ($first.Process.HasExited) { throw "the first run ended early: $($first.Err.Result)" }
            Assert-True ([DateTime]::UtcNow -lt $deadline) 'the first run did not reach the asset list'
            Start-Sleep -Milliseconds 50
        }
        Assert-Failed (Invoke-Installer $c.P2 $link) 'Another patch installer is running.'
        [IO.File]::WriteAllBytes($assets, $content)
        $fed = $true
        Assert-Succeeded (Wait-Installer $first) $installed
        [IO.File]::Delete($assets)
        [IO.File]::WriteAllBytes($assets, $content)  # a plain file again, for the check
        Assert-Installed $c.Game $c.P1 1
    } finally {
        if (-not $fed) { $first.Process.Kill($true); $first.Process.WaitForExit() }
    }
}

# The delta format, on the script's own Expand-Delta (taken from its syntax
# tree, so no test hook is needed in the script).
$ast = [Management.Automation.Language.Parser]::ParseFile((Get-ScriptUnderTest), [ref]$null, [ref]$null)
$expand = $ast.Find({ param($n) $n -is [Management.Automation.Language.FunctionDefinitionAst] -and $n.Name -eq 'Expand-Delta' }, $true)
. ([scriptblock]::Create($expand.Extent.Text))

$deltaDir = Join-Path $work 'delta'
[void][IO.Directory]::CreateDirectory($deltaDir)
$source = New-Bytes 5 1000
$sourcePath = Join-Path $deltaDir 'source'
[IO.File]::WriteAllBytes($sourcePath, $source)
$good = @(@(0, 100), @(-1, (New-Bytes 6 50)), @(900, 100))
$deltaCases = @(
    @{ Name = 'copy and literal records'; Delta = (New-Pld1 $good); Output = (Expand-Records $source $good) }
    @{ Name = 'one byte after the last record'; Delta = (New-Pld1 $good -Tail @(0)); Error = 'Unexpected data at end of patch.' }
    @{ Name = 'length 0'; Delta = (New-Pld1 @(, @(0, 0)) -Size 10); Error = 'Invalid patch length.' }
    @{ Name = 'negative length'; Delta = (New-Pld1 @(, @(0, -5)) -Size 10); Error = 'Invalid patch length.' }
    @{ Name = 'length past the output size'; Delta = (New-Pld1 @(, @(0, 20)) -Size 10); Error = 'Invalid patch length.' }
    @{ Name = 'offset -2'; Delta = (New-Pld1 @(, @(-2, 10))); Error = 'Invalid patch offset.' }
    @{ Name = 'range past the end of the source'; Delta = (New-Pld1 @(, @(995, 10))); Error = 'Invalid patch offset.' }
    @{ Name = 'offset plus length overflowing 32 bits'; Delta = (New-Pld1 @(, @(2147483000, 2000))); Error = 'Invalid patch offset.' }
    @{ Name = 'truncated literal'; Delta = (New-Pld1 @(, @(-1, 100, (New-Bytes 7 40))) -Size 100); Error = 'Truncated patch.' }
    @{ Name = 'truncated record header'; Delta = (New-Pld1 @() -Size 100 -Tail @(0, 0, 0)); Error = '*end of the stream*' }
    @{ Name = 'bad magic'; Delta = (New-Pld1 $good -Magic 'PLD2'); Error = 'Invalid patch header.' }
    @{ Name = 'magic in lower case'; Delta = (New-Pld1 $good -Magic 'pld1'); Error = 'Invalid patch header.' }
    @{ Name = 'shorter than the magic'; Delta = [Text.Encoding]::ASCII.GetBytes('PL'); Error = 'Invalid patch header.' }
    @{ Name = 'output size 0'; Delta = (New-Pld1 @() -Size 0); Error = 'Invalid output size.' }
    @{ Name = 'output size -1'; Delta = (New-Pld1 @() -Size -1); Error = 'Invalid output size.' }
    @{ Name = 'output size 16 MiB + 1'; Delta = (New-Pld1 @() -Size 16777217); Error = 'Invalid output size.' }
)
foreach ($case in $deltaCases) {
    Invoke-Case "delta: $($case.Name)" {
        $id = [Guid]::NewGuid().ToString('N')
        $deltaPath = Join-Path $deltaDir "$id.delta"
        $outPath = Join-Path $deltaDir "$id.out"
        [IO.File]::WriteAllBytes($deltaPath, $case.Delta)
        $err = $null
        try { Expand-Delta $sourcePath $deltaPath $outPath } catch { $err = $_.Exception.Message }
        if ($case.ContainsKey('Error')) {
            Assert-True ($err -like $case.Error) "expected error <$($case.Error)>, got <$err>"
        } else {
            Assert-Equal $null $err 'error'
            Assert-Equal (Get-Digest $case.Output) (Get-FileDigest $outPath) 'output'
        }
        if (Test-Path -LiteralPath $outPath) {
            # Closed on every way out: an exclusive open succeeds at once.
            [IO.File]::Open($outPath, 'Open', 'ReadWrite', 'None').Dispose()
        }
    }
}

Invoke-Case 'delta: 16 MiB output, the largest allowed' {
    $big = New-Bytes 8 (1024 * 1024)
    $bigPath = Join-Path $deltaDir 'big-source'
    [IO.File]::WriteAllBytes($bigPath, $big)
    $records = @(1..16 | ForEach-Object { , @(0, 1048576) })
    $deltaPath = Join-Path $deltaDir 'big.delta'
    [IO.File]::WriteAllBytes($deltaPath, (New-Pld1 $records))
    $outPath = Join-Path $deltaDir 'big.out'
    Expand-Delta $bigPath $deltaPath $outPath
    Assert-Equal 16777216 (Get-Item -LiteralPath $outPath).Length 'output size'
    Assert-Equal (Get-Digest (Expand-Records $big $records)) (Get-FileDigest $outPath) 'output'
}

Remove-Item -LiteralPath $work -Recurse -Force
Complete-Cases
