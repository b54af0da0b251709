# Small synthetic game folders and unpacked patch payloads for the install-script
# tests. Everything is generated from fixed seeds, so each run sees the same bytes;
# nothing here comes from the real game or the real payload.

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'
Import-Module (Join-Path $PSScriptRoot 'Check.psm1')

$script:ScriptUnderTest = [IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../gui-install.ps1'))
$script:AssemblyNames = @('Assembly-CSharp.dll', 'Unity.TextMeshPro.dll')
$script:Build = 26789631
$script:Version = '1.0.2'

# The PowerShell that runs the script under test: the one on PATH unless the
# test registration names another.
$script:Pwsh = (Get-Command pwsh -CommandType Application | Select-Object -First 1).Source
function Set-Pwsh([string]$Path) { $script:Pwsh = $Path }

function Get-ScriptUnderTest { $script:ScriptUnderTest }

function New-Bytes([int]$Seed, [int]$Length) {
    $bytes = [byte[]]::new($Length)
    [Random]::new($Seed).NextBytes($bytes)
    return , $bytes
}

function Get-Digest([byte[]]$Bytes) {
    [Convert]::ToHexString([Security.Cryptography.SHA256]::HashData($Bytes))
}

function Get-FileDigest([string]$Path) {
    [Convert]::ToHexString([Security.Cryptography.SHA256]::HashData([IO.File]::ReadAllBytes($Path)))
}

# A PLD1 delta. Each record is @(offset, length) to copy from the source, or
# @(-1, literalBytes). -Magic, -Size, -Tail and raw records let tests craft
# malformed deltas; a raw record is @(offset, length, literalBytesOrNull).
function New-Pld1 {
    param([object[]]$Records, [string]$Magic = 'PLD1', [Nullable[int]]$Size = $null, [byte[]]$Tail = @())
    $stream = [IO.MemoryStream]::new()
    $writer = [IO.BinaryWriter]::new($stream)
    $writer.Write([Text.Encoding]::ASCII.GetBytes($Magic))
    $total = 0
    foreach ($r in $Records) {
        if ($r[0] -eq -1 -and $r[1] -is [byte[]]) { $total += $r[1].Length } else { $total += [int]$r[1] }
    }
    if ($null -eq $Size) { $Size = $total }
    $writer.Write([int]$Size)
    foreach ($r in $Records) {
        $writer.Write([int]$r[0])
        if ($r[0] -eq -1 -and $r[1] -is [byte[]]) {
            $writer.Write([int]$r[1].Length); $writer.Write($r[1])
        } else {
            $writer.Write([int]$r[1])
            if ($r.Count -gt 2 -and $null -ne $r[2]) { $writer.Write([byte[]]$r[2]) }
        }
    }
    if ($Tail.Length -gt 0) { $writer.Write($Tail) }
    $writer.Flush()
    return , $stream.ToArray()
}

# Applies records the way the delta format defines them; the tests compare the
# script's output with this.
function Expand-Records([byte[]]$Source, [object[]]$Records) {
    $out = [IO.MemoryStream]::new()
    foreach ($r in $Records) {
        if ($r[0] -eq -1) { $out.Write($r[1], 0, $r[1].Length) } else { $out.Write($Source, $r[0], $r[1]) }
    }
    return , $out.ToArray()
}

function Get-SourceAssembly([string]$Name) {
    $seed = 100 + [array]::IndexOf($script:AssemblyNames, $Name)
    New-Bytes $seed 24000
}

# Release n patches each assembly by splicing release-specific literal runs
# between copied ranges of the unpatched assembly.
function Get-DeltaRecords([string]$Name, [int]$Release) {
    $seed = 1000 * $Release + [array]::IndexOf($script:AssemblyNames, $Name)
    , @(@(0, 5000), @(-1, (New-Bytes $seed 700)), @(9000, 12000), @(-1, (New-Bytes ($seed + 500) 9000)), @(23000, 1000))
}

function Get-ReleaseFiles([int]$Release) {
    $cow = [Text.Encoding]::UTF8.GetBytes("pello`n")
    $files = [ordered]@{
        'cow-name.txt' = $cow
        'fonts/ZCOOLKuaiLe-Regular.ttf' = (New-Bytes 11 3000)
        'fonts/jf-openhuninn-2.1.ttf' = (New-Bytes 12 3000)
        'fonts/ZCOOL-OFL.txt' = [Text.Encoding]::UTF8.GetBytes("SIL Open Font License`n")
        'fonts/JF-OFL.txt' = [Text.Encoding]::UTF8.GetBytes("SIL Open Font License 1.1`n")
        'payload/PelloLocalization.dll' = (New-Bytes (20 + $Release) 5000)
        'signs/zh-CN/index.tsv' = [Text.Encoding]::UTF8.GetBytes("UI_CowFeed_Sign`t256`t128`t0`t0`t64`t32`r`n")
        'signs/zh-CN/UI_CowFeed_Sign.png' = (New-Bytes (30 + $Release) 400)
        'signs/zh-TW/index.tsv' = [Text.Encoding]::UTF8.GetBytes("UI_CowFeed_Sign`t256`t128`t0`t0`t64`t32`r`n")
        'signs/zh-TW/UI_CowFeed_Sign.png' = (New-Bytes (40 + $Release) 400)
        'zh-CN.tsv' = [Text.Encoding]::UTF8.GetBytes("00000000000000a1`t你好 $Release`r`n")
        'zh-TW.tsv' = [Text.Encoding]::UTF8.GetBytes("00000000000000a1`t妳好 $Release`r`n")
    }
    foreach ($name in $script:AssemblyNames) {
        $files["payload/$name.delta"] = New-Pld1 (Get-DeltaRecords $name $Release)
    }
    return $files
}

function Get-TargetAssembly([string]$Name, [int]$Release) {
    Expand-Records (Get-SourceAssembly $Name) (Get-DeltaRecords $Name $Release)
}

function Get-Bundle { New-Bytes 7 2048 }

function Write-Bytes([string]$Path, [byte[]]$Bytes) {
    $dir = [IO.Path]::GetDirectoryName($Path)
    [void][IO.Directory]::CreateDirectory($dir)
    [IO.File]::WriteAllBytes($Path, $Bytes)
}

# The unpacked archive of release n (n >= 1); earlier releases' targets and
# runtimes are listed as previous ones, as a real later release would.
function New-Payload([string]$Folder, [int]$Release = 1) {
    [void][IO.Directory]::CreateDirectory($Folder)
    Copy-Item -LiteralPath $script:ScriptUnderTest -Destination (Join-Path $Folder 'gui-install.ps1')
    $files = Get-ReleaseFiles $Release
    foreach ($name in $files.Keys) { Write-Bytes (Join-Path $Folder $name) $files[$name] }
    $previous = 1..$Release | Where-Object { $_ -lt $Release }
    $manifest = [ordered]@{
        build = $script:Build
        version = $script:Version
        bundle = Get-Digest (Get-Bundle)
        runtime = Get-Digest $files['payload/PelloLocalization.dll']
        previousRuntimes = @($previous | ForEach-Object { Get-Digest (Get-ReleaseFiles $_)['payload/PelloLocalization.dll'] })
        files = @($script:AssemblyNames | ForEach-Object {
                $name = $_
                [ordered]@{
                    name = $name
                    source = Get-Digest (Get-SourceAssembly $name)
                    target = Get-Digest (Get-TargetAssembly $name $Release)
                    previousTargets = @($previous | ForEach-Object { Get-Digest (Get-TargetAssembly $name $_) })
                }
            })
        fonts = [ordered]@{
            'ZCOOLKuaiLe-Regular.ttf' = Get-Digest $files['fonts/ZCOOLKuaiLe-Regular.ttf']
            'jf-openhuninn-2.1.ttf' = Get-Digest $files['fonts/jf-openhuninn-2.1.ttf']
        }
    }
    Write-Manifest $Folder $manifest
    return $Folder
}

function Write-Manifest([string]$Folder, $Manifest) {
    $json = ConvertTo-Json $Manifest -Depth 5
    [IO.File]::WriteAllText((Join-Path $Folder 'payload/manifest.json'), $json, [Text.UTF8Encoding]::new($false))
    Update-AssetList $Folder
}

function Read-Manifest([string]$Folder) {
    Get-Content -Raw (Join-Path $Folder 'payload/manifest.json') | ConvertFrom-Json -AsHashtable
}

# Rewrites gui-files.json with the digests of the files now in the payload;
# -Names lists only those assets (fewer file operations per run).
function Update-AssetList([string]$Folder, [string[]]$Names) {
    if (-not $Names) { $Names = (Get-ReleaseFiles 1).Keys + @('payload/manifest.json') }
    $names = $Names
    $list = @($names | ForEach-Object { [ordered]@{ name = $_; hash = Get-FileDigest (Join-Path $Folder $_) } })
    [IO.File]::WriteAllText((Join-Path $Folder 'gui-files.json'), (ConvertTo-Json $list -Depth 3), [Text.UTF8Encoding]::new($false))
}

function Get-AssetNames([string]$Folder) {
    @(Get-Content -Raw (Join-Path $Folder 'gui-files.json') | ConvertFrom-Json | ForEach-Object { $_.name })
}

# An unpatched game folder. The executable is a copy of a small program that
# waits (sleep), so a test can start "the game" from its own folder.
function New-Game([string]$Folder) {
    [void][IO.Directory]::CreateDirectory($Folder)
    Copy-Item -LiteralPath (Get-Command sleep -CommandType Application | Select-Object -First 1).Source -Destination (Join-Path $Folder 'PelloRezozaze.exe')
    Write-Bytes (Join-Path $Folder 'PelloRezozaze_Data/data.unity3d') (Get-Bundle)
    foreach ($name in $script:AssemblyNames) {
        Write-Bytes (Join-Path $Folder "PelloRezozaze_Data/Managed/$name") (Get-SourceAssembly $name)
    }
    return $Folder
}

# Relative path -> digest of every file under the folder (folders themselves
# are left out: empty folders the planning step made are no change to a file).
function Get-Snapshot([string]$Folder) {
    $map = [ordered]@{}
    $root = [IO.Path]::GetFullPath($Folder)
    foreach ($file in Get-ChildItem -LiteralPath $root -Recurse -File -Force | Sort-Object FullName) {
        $map[[IO.Path]::GetRelativePath($root, $file.FullName)] = Get-FileDigest $file.FullName
    }
    return $map
}

function Get-SnapshotDifference($Before, $After) {
    $diff = @()
    foreach ($k in $Before.Keys) {
        if (-not $After.Contains($k)) { $diff += "missing $k" } elseif ($After[$k] -ne $Before[$k]) { $diff += "changed $k" }
    }
    foreach ($k in $After.Keys) { if (-not $Before.Contains($k)) { $diff += "added $k" } }
    return $diff
}

function Get-Leftovers([string]$Folder) {
    @(Get-ChildItem -LiteralPath $Folder -Recurse -File -Force |
        Where-Object { $_.Name.EndsWith('.pellotmp') -or $_.Name.EndsWith('.pellorollback') } |
        ForEach-Object { [IO.Path]::GetRelativePath($Folder, $_.FullName) })
}

# Runs the script exactly as the installer does, capturing both streams.
function Invoke-Installer {
    param([string]$Payload, [string]$GameRoot, [switch]$Uninstall, [hashtable]$Environment = @{}, [string]$WorkingDirectory)
    Wait-Installer (Start-Installer @PSBoundParameters)
}

# Starts the script as Invoke-Installer does, without waiting for it.
function Start-Installer {
    param([string]$Payload, [string]$GameRoot, [switch]$Uninstall, [hashtable]$Environment = @{}, [string]$WorkingDirectory)
    $psi = [Diagnostics.ProcessStartInfo]::new($script:Pwsh)
    foreach ($a in @('-NoLogo', '-NoProfile', '-NonInteractive', '-ExecutionPolicy', 'Bypass', '-File',
            (Join-Path $Payload 'gui-install.ps1'), '-GameRoot', $GameRoot)) { $psi.ArgumentList.Add($a) }
    if ($Uninstall) { $psi.ArgumentList.Add('-Uninstall') }
    $psi.RedirectStandardOutput = $true
    $psi.RedirectStandardError = $true
    $psi.UseShellExecute = $false
    if ($WorkingDirectory) { $psi.WorkingDirectory = $WorkingDirectory }
    foreach ($k in $Environment.Keys) { $psi.Environment[$k] = $Environment[$k] }
    $p = [Diagnostics.Process]::Start($psi)
    [pscustomobject]@{ Process = $p; Out = $p.StandardOutput.ReadToEndAsync(); Err = $p.StandardError.ReadToEndAsync() }
}

function Wait-Installer($Run) {
    $p = $Run.Process
    if (-not $p.WaitForExit(120000)) { $p.Kill($true); throw 'install script did not finish in 120 s' }
    $p.WaitForExit()
    [pscustomobject]@{ Exit = $p.ExitCode; Out = $Run.Out.Result; Err = $Run.Err.Result; Pid = $p.Id }
}

# What the game folder must look like after each outcome.
$live = 'Pello-简繁汉化'
$backupDir = "$live/backup-26789631"
$managed = 'PelloRezozaze_Data/Managed'

function Assert-Installed($Game, $Payload, [int]$Release, [switch]$AllowRollbackFiles) {
    foreach ($name in $script:AssemblyNames) {
        Assert-Equal (Get-Digest (Get-TargetAssembly $name $Release)) (Get-FileDigest (Join-Path $Game "$managed/$name")) "patched $name"
        Assert-Equal (Get-Digest (Get-SourceAssembly $name)) (Get-FileDigest (Join-Path $Game "$backupDir/$name")) "backup of $name"
    }
    Assert-Equal (Get-FileDigest (Join-Path $Payload 'payload/PelloLocalization.dll')) (Get-FileDigest (Join-Path $Game "$managed/PelloLocalization.dll")) 'runtime'
    foreach ($asset in Get-AssetNames $Payload) {
        Assert-Equal (Get-FileDigest (Join-Path $Payload $asset)) (Get-FileDigest (Join-Path $Game "$live/$asset")) "asset $asset"
    }
    Assert-Empty (Get-Leftovers $Game | Where-Object { -not ($AllowRollbackFiles -and $_.EndsWith('.pellorollback')) }) 'left behind'
}

function Assert-Unpatched($Game, [switch]$AllowRollbackFiles) {
    foreach ($name in $script:AssemblyNames) {
        Assert-Equal (Get-Digest (Get-SourceAssembly $name)) (Get-FileDigest (Join-Path $Game "$managed/$name")) "unpatched $name"
    }
    Assert-True (-not (Test-Path -LiteralPath (Join-Path $Game "$managed/PelloLocalization.dll"))) 'runtime still present'
    Assert-Empty (Get-Leftovers $Game | Where-Object { -not ($AllowRollbackFiles -and $_.EndsWith('.pellorollback')) }) 'left behind'
}

# Every file as it was, except backup copies of unpatched assemblies that the
# planning step may have added (they are the player's originals).
function Assert-Unchanged($Before, $Game) {
    $after = Get-Snapshot $Game
    $diff = @(Get-SnapshotDifference $Before $after | Where-Object {
            $added = [regex]::Match($_, "^added $([regex]::Escape($backupDir))/(.+)$")
            -not ($added.Success -and $after["$backupDir/$($added.Groups[1].Value)"] -eq (Get-Digest (Get-SourceAssembly $added.Groups[1].Value)))
        })
    Assert-Empty $diff 'files changed'
    Assert-Empty (Get-Leftovers $Game) 'left behind'
}

function Assert-Succeeded($Result, [string]$Message) {
    Assert-Equal 0 $Result.Exit "exit status (stderr: $($Result.Err.Trim()))"
    Assert-Equal $Message $Result.Out.Trim() 'output'
    Assert-Equal '' $Result.Err.Trim() 'standard error'
}

function Assert-Failed($Result, [string]$Message) {
    Assert-Equal 1 $Result.Exit "exit status (stdout: $($Result.Out.Trim()))"
    Assert-Equal $Message $Result.Err.Trim() 'error text'
}

Export-ModuleMember -Function * -Variable ScriptUnderTest
