param(
    [Parameter(Mandatory = $true)][string]$GameRoot,
    [switch]$Uninstall
)

# Installs (or, with -Uninstall, removes) the Chinese localization in one game
# folder. Runs under Windows PowerShell 5.1 and PowerShell 7 alike, so it keeps to
# the language and .NET classes both have, and builds every path with
# [IO.Path]::Combine. Game files change only in the apply step, and every change
# made there is undone in reverse order when anything fails. Part of the installer
# reads the error texts below, so they must stay as they are.

Set-StrictMode -Version 2.0
$ErrorActionPreference = 'Stop'
# Both streams carry UTF-8 without a byte-order mark. The writers below do not
# depend on whether the console encoding can be changed (there may be no
# console at all when the installer starts this hidden) or on when .NET made its
# own writers for a redirected stream.
$Utf8 = New-Object System.Text.UTF8Encoding($false)
try { [Console]::OutputEncoding = $Utf8 } catch { }
$StandardOutput = New-Object IO.StreamWriter([Console]::OpenStandardOutput(), $Utf8)
$StandardOutput.AutoFlush = $true
$StandardError = New-Object IO.StreamWriter([Console]::OpenStandardError(), $Utf8)
$StandardError.AutoFlush = $true

$GameExeName = 'PelloRezozaze.exe'
$GameProcessName = 'PelloRezozaze'
$DataFolderName = 'PelloRezozaze_Data'
$BundleName = 'data.unity3d'
$ManagedFolderName = 'Managed'
$RuntimeName = 'PelloLocalization.dll'
$LivePatchFolderName = 'Pello-简繁汉化'
$AssemblyNames = 'Assembly-CSharp.dll|Unity.TextMeshPro.dll'
$TempExtension = '.pellotmp'
$RollbackExtension = '.pellorollback'

$script:Temporaries = New-Object System.Collections.Generic.List[string]
$script:Applied = New-Object System.Collections.Generic.List[object]

function Write-Line([string]$Text) {
    $StandardOutput.WriteLine($Text)
}

function Write-ErrorLine([string]$Text) {
    $StandardError.WriteLine($Text)
}

# The exception of an error record, without the wrapper PowerShell puts around
# exceptions thrown by .NET methods, so the platform's own error comes through.
function Get-PlatformException($Record) {
    $e = $Record
    if ($e -is [System.Management.Automation.ErrorRecord]) { $e = $e.Exception }
    while ($null -ne $e.InnerException -and
           ($e -is [System.Management.Automation.MethodInvocationException] -or
            $e -is [System.Management.Automation.GetValueInvocationException] -or
            $e -is [System.Management.Automation.SetValueInvocationException] -or
            $e -is [System.Management.Automation.CmdletInvocationException])) {
        $e = $e.InnerException
    }
    return $e
}

function Get-ErrorText($Record) {
    return (Get-PlatformException $Record).Message
}

# True when a file operation failed only because another program holds the
# file for a moment: access denied, a sharing or a lock violation. Windows
# reports the latter two as HRESULTs 0x80070020 and 0x80070021; .NET elsewhere
# reports a conflicting lock as a sharing violation carrying EWOULDBLOCK (11).
function Test-FileInUse($Record) {
    $e = Get-PlatformException $Record
    if ($e -is [UnauthorizedAccessException]) { return $true }
    if ($e -isnot [IO.IOException] -or $e -is [IO.FileNotFoundException] -or $e -is [IO.DirectoryNotFoundException]) {
        return $false
    }
    if ([Environment]::OSVersion.Platform -eq [PlatformID]::Win32NT) {
        return ($e.HResult -eq -2147024864 -or $e.HResult -eq -2147024863)
    }
    return $e.HResult -eq 11
}

# Runs a file operation, trying again when it meets a file in use: antivirus
# and search indexers open a freshly written file for a moment, and such a
# hold must not roll the whole install back. Five tries, 100 ms, 200 ms, 300 ms
# and 400 ms apart; then the last error stands. A try that failed half-way
# leaves a file that the next try finds in its way (or misses), and that error
# ends the retries, so trying again never makes a rollback harder.
function Invoke-Retried([scriptblock]$Action) {
    for ($attempt = 1; ; $attempt++) {
        try {
            return (& $Action)
        } catch {
            if ($attempt -ge 5 -or -not (Test-FileInUse $_)) { throw }
        }
        Start-Sleep -Milliseconds (100 * $attempt)
    }
}

function Join-Parts([string]$Base, [string[]]$Parts) {
    $path = $Base
    foreach ($part in $Parts) { $path = [IO.Path]::Combine($path, $part) }
    return $path
}

# Splits an archive-relative name ("signs/zh-CN/index.tsv") into its elements,
# refusing anything that could leave the folder it is joined to.
function Split-RelativeName([string]$Name) {
    if ([string]::IsNullOrEmpty($Name) -or $Name.IndexOf('\') -ge 0 -or $Name.IndexOf(':') -ge 0) { return $null }
    $parts = $Name.Split('/')
    foreach ($part in $parts) {
        if ($part -eq '' -or $part -eq '.' -or $part -eq '..') { return $null }
    }
    return ,$parts
}

function Get-Field($Object, [string]$Name, [string]$Failure) {
    if ($null -eq $Object -or $null -eq $Object.PSObject.Properties[$Name]) { throw $Failure }
    return $Object.PSObject.Properties[$Name].Value
}

# SHA-256 of a file as upper-case hex; the empty text when there is no such file.
function Get-Digest([string]$Path) {
    if (-not [IO.File]::Exists($Path)) { return '' }
    $sha = [Security.Cryptography.SHA256]::Create()
    try {
        $stream = Invoke-Retried { New-Object IO.FileStream($Path, [IO.FileMode]::Open, [IO.FileAccess]::Read, [IO.FileShare]::Read) }
        try { $hash = $sha.ComputeHash($stream) } finally { $stream.Dispose() }
    } finally {
        $sha.Dispose()
    }
    return [BitConverter]::ToString($hash).Replace('-', '')
}

function Test-Digest([string]$Actual, $Expected) {
    if ([string]::IsNullOrEmpty($Actual) -or $null -eq $Expected) { return $false }
    return [string]::Equals($Actual, [string]$Expected, [StringComparison]::OrdinalIgnoreCase)
}

function Test-DigestIn([string]$Actual, $List) {
    foreach ($item in @($List)) {
        if (Test-Digest $Actual $item) { return $true }
    }
    return $false
}

function New-TempPath([string]$Folder, [string]$Extension) {
    return [IO.Path]::Combine($Folder, [Guid]::NewGuid().ToString('N') + $Extension)
}

# A fresh temporary file name, remembered so that every way out deletes it.
function New-Temporary([string]$Folder) {
    $path = New-TempPath $Folder $TempExtension
    $script:Temporaries.Add($path)
    return $path
}

function Remove-Temporaries {
    foreach ($path in $script:Temporaries) {
        try { if ([IO.File]::Exists($path)) { [IO.File]::Delete($path) } } catch { }
    }
    $script:Temporaries.Clear()
}

# Temporary files of a run that was killed before it could clean up. Only names
# this script makes are touched, and only while the folder lock is held.
function Remove-StaleTemporaries([string]$Folder) {
    if (-not [IO.Directory]::Exists($Folder)) { return }
    foreach ($path in [IO.Directory]::GetFiles($Folder)) {
        if ([IO.Path]::GetExtension($path) -eq $TempExtension -and
            [IO.Path]::GetFileNameWithoutExtension($path) -match '^[0-9a-f]{32}$') {
            try { [IO.File]::Delete($path) } catch { }
        }
    }
}

# Windows gives a folder's final path only through a handle to it.
$FinalPathSource = @'
using System;
using System.Runtime.InteropServices;
using System.Text;
public static class PelloFinalPath {
    [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
    static extern IntPtr CreateFileW(string name, uint access, uint share, IntPtr security, uint disposition, uint flags, IntPtr template);
    [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
    static extern uint GetFinalPathNameByHandleW(IntPtr handle, StringBuilder path, uint size, uint flags);
    [DllImport("kernel32.dll", SetLastError = true)]
    static extern bool CloseHandle(IntPtr handle);
    // Null when the entry cannot be opened. No access right is needed to ask
    // for the name; every kind of sharing is allowed, and backup semantics let
    // the call open folders.
    public static string Of(string path) {
        IntPtr handle = CreateFileW(path, 0, 7, IntPtr.Zero, 3, 0x02000000, IntPtr.Zero);
        if (handle == new IntPtr(-1)) return null;
        try {
            StringBuilder name = new StringBuilder(1024);
            uint length = GetFinalPathNameByHandleW(handle, name, (uint)name.Capacity, 0);
            if (length >= name.Capacity) {
                name = new StringBuilder((int)length + 1);
                length = GetFinalPathNameByHandleW(handle, name, (uint)name.Capacity, 0);
            }
            if (length == 0 || length >= name.Capacity) return null;
            // The answer starts with the long-path prefix (backslash, backslash,
            // question mark, backslash), followed by "UNC" and a backslash for
            // a share; the usual form is given back.
            string final = name.ToString();
            string slash = new string((char)92, 1);
            string prefix = slash + slash + "?" + slash;
            if (final.StartsWith(prefix + "UNC" + slash, StringComparison.Ordinal)) return slash + final.Substring(7);
            if (final.StartsWith(prefix, StringComparison.Ordinal)) return final.Substring(4);
            return final;
        } finally {
            CloseHandle(handle);
        }
    }
}
'@

# The path an existing file or folder finally lives at: symbolic links,
# junctions, substituted drives and 8.3 short names resolved, so that every way
# of reaching the game folder gives one lock and one executable path to look
# for among running processes. An entry that cannot be resolved keeps the path
# as given.
function Resolve-FinalPath([string]$Path) {
    if ([Environment]::OSVersion.Platform -eq [PlatformID]::Win32NT) {
        if ($null -eq ('PelloFinalPath' -as [type])) { Add-Type -TypeDefinition $FinalPathSource }
        $final = [PelloFinalPath]::Of($Path)
        if ([string]::IsNullOrEmpty($final)) { return $Path }
        return $final
    }
    # Elsewhere (where the script is only tested) the system's realpath does it.
    $final = & realpath -e -- $Path 2>$null
    if ($LASTEXITCODE -ne 0 -or [string]::IsNullOrEmpty($final)) { return $Path }
    return [string]$final
}

function Test-GameRunning([string]$ExePath) {
    $onWindows = [Environment]::OSVersion.Platform -eq [PlatformID]::Win32NT
    if ($onWindows) {
        # The process name is the file name without ".exe" there; the path
        # comparison below still decides, since another program may share the name.
        $processes = [Diagnostics.Process]::GetProcessesByName($GameProcessName)
        $comparison = [StringComparison]::OrdinalIgnoreCase
    } else {
        # Elsewhere a process started from "PelloRezozaze.exe" keeps the extension
        # in its name, which may also be cut short, so every process is compared.
        $processes = [Diagnostics.Process]::GetProcesses()
        $comparison = [StringComparison]::Ordinal
    }
    $running = $false
    foreach ($process in $processes) {
        try {
            # Processes of other users, or ones that have just exited, have no
            # readable module; they cannot be this user's game.
            $path = [IO.Path]::GetFullPath($process.MainModule.FileName)
            # Windows keeps the path the game was started by, which may be
            # another way into the same folder.
            if ($onWindows) { $path = Resolve-FinalPath $path }
            if ([string]::Equals($path, $ExePath, $comparison)) { $running = $true }
        } catch {
        } finally {
            $process.Dispose()
        }
    }
    return $running
}

# Rebuilds a patched file from the unpatched source and a PLD1 delta: a header
# ("PLD1", output size) and records of (offset, length), offset -1 carrying
# `length` literal bytes, any other offset copying that range of the source.
function Expand-Delta([string]$SourcePath, [string]$DeltaPath, [string]$OutputPath) {
    $source = [IO.File]::ReadAllBytes($SourcePath)
    $delta = New-Object IO.FileStream($DeltaPath, [IO.FileMode]::Open, [IO.FileAccess]::Read, [IO.FileShare]::Read)
    try {
        $reader = New-Object IO.BinaryReader($delta)
        $magic = $reader.ReadBytes(4)
        if ($magic.Length -ne 4 -or [Text.Encoding]::ASCII.GetString($magic) -cne 'PLD1') { throw 'Invalid patch header.' }
        $size = $reader.ReadInt32()
        # At most 16 MiB: the largest game assembly the format is meant for.
        if ($size -lt 1 -or $size -gt 16777216) { throw 'Invalid output size.' }
        $output = New-Object IO.FileStream($OutputPath, [IO.FileMode]::CreateNew, [IO.FileAccess]::Write, [IO.FileShare]::None)
        try {
            $buffer = New-Object byte[] 65536
            [long]$written = 0
            while ($written -lt $size) {
                $offset = $reader.ReadInt32()
                $length = $reader.ReadInt32()
                if ($length -le 0 -or $length -gt $size - $written) { throw 'Invalid patch length.' }
                if ($offset -eq -1) {
                    $left = $length
                    while ($left -gt 0) {
                        $got = $reader.Read($buffer, 0, [Math]::Min($left, $buffer.Length))
                        if ($got -le 0) { throw 'Truncated patch.' }
                        $output.Write($buffer, 0, $got)
                        $left -= $got
                    }
                } else {
                    if ($offset -lt 0 -or [long]$offset + [long]$length -gt $source.Length) { throw 'Invalid patch offset.' }
                    $output.Write($source, $offset, $length)
                }
                $written += $length
            }
            if ($delta.ReadByte() -ne -1) { throw 'Unexpected data at end of patch.' }
        } finally {
            $output.Dispose()
        }
    } finally {
        $delta.Dispose()
    }
}

function New-Operation([string]$Path, $Source) {
    return New-Object PSObject -Property @{ Path = $Path; Source = $Source; Rollback = $null; Existed = $false; Staged = $null }
}

# Applies one planned change. The operation is remembered before anything moves,
# with whether its target existed, so that a failure half-way through one step
# (a replace that moved the old content aside but could not put the new one in
# place) is undone like a finished one.
function Invoke-Operation($Operation, [string]$ManagedFolder) {
    $Operation.Rollback = New-TempPath $ManagedFolder $RollbackExtension
    $Operation.Existed = [IO.File]::Exists($Operation.Path)
    $script:Applied.Add($Operation)
    if ($null -ne $Operation.Source) {
        $staged = New-Temporary $ManagedFolder
        $Operation.Staged = $staged
        Invoke-Retried { [IO.File]::Copy($Operation.Source, $staged) }
        if ($Operation.Existed) {
            Invoke-Retried { [IO.File]::Replace($staged, $Operation.Path, $Operation.Rollback, $true) }
        } else {
            Invoke-Retried { [IO.File]::Move($staged, $Operation.Path) }
        }
    } elseif ($Operation.Existed) {
        Invoke-Retried { [IO.File]::Move($Operation.Path, $Operation.Rollback) }
    }
}

function Undo-Operation($Operation, [string]$ManagedFolder) {
    if (-not $Operation.Existed) {
        if ([IO.File]::Exists($Operation.Path)) { Invoke-Retried { [IO.File]::Delete($Operation.Path) } }
        return
    }
    # No rollback file: the old content never left its place.
    if (-not [IO.File]::Exists($Operation.Rollback)) { return }
    if ([IO.File]::Exists($Operation.Path)) {
        if ($null -ne $Operation.Staged -and [IO.File]::Exists($Operation.Staged)) {
            # The staged file never reached the target, so the target still
            # holds the old content and the rollback name is a spare copy (or a
            # second link to the same file) that a replace left half-way.
            Invoke-Retried { [IO.File]::Delete($Operation.Rollback) }
            return
        }
        if ((Get-Digest $Operation.Rollback) -eq (Get-Digest $Operation.Path)) {
            # A move that linked the new name but could not unlink the old one
            # leaves one file under both names: nothing to put back.
            Invoke-Retried { [IO.File]::Delete($Operation.Rollback) }
            return
        }
        $unwanted = New-Temporary $ManagedFolder
        Invoke-Retried { [IO.File]::Replace($Operation.Rollback, $Operation.Path, $unwanted, $true) }
    } else {
        Invoke-Retried { [IO.File]::Move($Operation.Rollback, $Operation.Path) }
    }
}

function Undo-Applied([string]$ManagedFolder) {
    for ($i = $script:Applied.Count - 1; $i -ge 0; $i--) {
        $operation = $script:Applied[$i]
        try {
            Undo-Operation $operation $ManagedFolder
        } catch {
            $kept = $operation.Rollback
            if (-not $operation.Existed) { $kept = $operation.Path }
            Write-ErrorLine ('Rollback file kept at ' + $kept + '. ' + (Get-ErrorText $_))
        }
    }
    $script:Applied.Clear()
}

function Remove-RollbackFiles {
    foreach ($operation in $script:Applied) {
        if ($null -eq $operation.Rollback -or -not [IO.File]::Exists($operation.Rollback)) { continue }
        try {
            Invoke-Retried { [IO.File]::Delete($operation.Rollback) }
        } catch {
            Write-ErrorLine ('Rollback file kept at ' + $operation.Rollback + '. ' + (Get-ErrorText $_))
        }
    }
    $script:Applied.Clear()
}

# Checks, plans and applies; returns the finish message. Throws with the text
# the installer reports, after undoing whatever the apply step had changed.
function Invoke-Patch($Paths, $Manifest) {
    $managed = $Paths.Managed

    # Checks, in the order the installer relies on.
    if (-not [IO.File]::Exists($Paths.Exe)) { throw 'Place the patch beside PelloRezozaze.exe.' }
    if (Test-GameRunning $Paths.Exe) { throw 'Close Pello Rezozaze first.' }
    $files = @(Get-Field $Manifest 'files' 'Invalid patch manifest.')
    $names = @()
    foreach ($file in $files) { $names += [string](Get-Field $file 'name' 'Invalid patch manifest.') }
    if (($names -join '|') -cne $AssemblyNames) { throw 'Invalid patch manifest.' }
    $runtimeDigest = [string](Get-Field $Manifest 'runtime' 'Invalid patch manifest.')
    $previousRuntimes = @(Get-Field $Manifest 'previousRuntimes' 'Invalid patch manifest.')
    if (-not $Uninstall) {
        $bundle = Get-Field $Manifest 'bundle' 'Invalid patch manifest.'
        if (-not (Test-Digest (Get-Digest $Paths.Bundle) $bundle)) {
            throw ('Unsupported game build. This patch supports version ' + (Get-Field $Manifest 'version' 'Invalid patch manifest.') +
                   ', Steam BuildID ' + (Get-Field $Manifest 'build' 'Invalid patch manifest.') + '.')
        }
    }
    $installedRuntime = Get-Digest $Paths.Runtime
    if ($installedRuntime -ne '' -and -not (Test-Digest $installedRuntime $runtimeDigest) -and
        -not (Test-DigestIn $installedRuntime $previousRuntimes)) {
        throw 'Unrecognized localization runtime.'
    }

    Remove-StaleTemporaries $managed

    $plan = New-Object System.Collections.Generic.List[object]
    if (-not $Uninstall) {
        $payloadRuntime = [IO.Path]::Combine($Paths.Payload, $RuntimeName)
        if (-not (Test-Digest (Get-Digest $payloadRuntime) $runtimeDigest)) { throw 'Localization runtime verification failed.' }
        $fonts = Get-Field $Manifest 'fonts' 'Invalid patch manifest.'
        foreach ($font in $fonts.PSObject.Properties) {
            $parts = Split-RelativeName $font.Name
            $fontPath = $null
            if ($null -ne $parts -and $parts.Length -eq 1) { $fontPath = Join-Parts $Paths.Fonts $parts }
            if ($null -eq $fontPath -or -not (Test-Digest (Get-Digest $fontPath) $font.Value)) {
                throw ('Font verification failed: ' + $font.Name)
            }
        }
        if (-not (Test-Digest $installedRuntime $runtimeDigest)) { $plan.Add((New-Operation $Paths.Runtime $payloadRuntime)) }

        [void][IO.Directory]::CreateDirectory($Paths.Backup)

        $assets = ConvertFrom-Json ([IO.File]::ReadAllText($Paths.AssetList, [Text.Encoding]::UTF8))
        foreach ($asset in $assets) {
            $name = [string](Get-Field $asset 'name' 'Invalid patch manifest.')
            $hash = Get-Field $asset 'hash' 'Invalid patch manifest.'
            $parts = Split-RelativeName $name
            if ($null -eq $parts) { throw ('Patch asset verification failed: ' + $name) }
            $archiveFile = Join-Parts $Paths.Root $parts
            if (-not (Test-Digest (Get-Digest $archiveFile) $hash)) { throw ('Patch asset verification failed: ' + $name) }
            $target = Join-Parts $Paths.Live $parts
            [void][IO.Directory]::CreateDirectory([IO.Path]::GetDirectoryName($target))
            if (-not (Test-Digest (Get-Digest $target) $hash)) { $plan.Add((New-Operation $target $archiveFile)) }
        }
    }

    foreach ($file in $files) {
        $name = [string]$file.name
        $assembly = [IO.Path]::Combine($managed, $name)
        $backup = [IO.Path]::Combine($Paths.Backup, $name)
        $source = Get-Field $file 'source' 'Invalid patch manifest.'
        $target = Get-Field $file 'target' 'Invalid patch manifest.'
        $previousTargets = @(Get-Field $file 'previousTargets' 'Invalid patch manifest.')
        $digest = Get-Digest $assembly
        $isSource = Test-Digest $digest $source
        $isTarget = Test-Digest $digest $target
        if (-not $isSource -and -not $isTarget -and -not (Test-DigestIn $digest $previousTargets)) {
            throw ('Unexpected game assembly ' + $name + '. Restore the matching game version first.')
        }
        if ($Uninstall -and $isSource) { continue }
        if (-not $Uninstall -and $isSource -and -not [IO.File]::Exists($backup)) {
            # Copied under a temporary name and then renamed, so a backup that
            # exists is always whole: a run killed half-way through the copy
            # must not leave a short backup that every later run refuses.
            $staged = New-Temporary $managed
            Invoke-Retried { [IO.File]::Copy($assembly, $staged) }
            Invoke-Retried { [IO.File]::Move($staged, $backup) }
        }
        if (-not (Test-Digest (Get-Digest $backup) $source)) { throw ('Backup verification failed for ' + $name + '.') }
        if ($Uninstall) {
            $plan.Add((New-Operation $assembly $backup))
        } elseif (-not $isTarget) {
            $rebuilt = New-Temporary $managed
            $delta = [IO.Path]::Combine($Paths.Payload, $name + '.delta')
            Expand-Delta $backup $delta $rebuilt
            if (-not (Test-Digest (Get-Digest $rebuilt) $target)) { throw ('Output verification failed for ' + $name + '.') }
            $plan.Add((New-Operation $assembly $rebuilt))
        }
    }
    if ($Uninstall -and [IO.File]::Exists($Paths.Runtime)) { $plan.Add((New-Operation $Paths.Runtime $null)) }

    $succeeded = $false
    try {
        foreach ($operation in $plan) { Invoke-Operation $operation $managed }
        $succeeded = $true
    } finally {
        # In a finally block so that a stopped pipeline is undone too.
        if (-not $succeeded) { Undo-Applied $managed }
    }
    Remove-RollbackFiles
    if ($Uninstall) { return 'Original game files restored.' }
    return 'Installed. Start Pello Rezozaze from Steam.'
}

function Get-GamePaths([string]$Root) {
    if (-not [IO.Path]::IsPathRooted($Root)) {
        $Root = [IO.Path]::Combine($ExecutionContext.SessionState.Path.CurrentFileSystemLocation.ProviderPath, $Root)
    }
    $Root = [IO.Path]::GetFullPath($Root)
    # "D:\Games\Pello\" and "D:\Games\Pello" are one folder and must share one lock.
    $separators = [char[]]@([IO.Path]::DirectorySeparatorChar, [IO.Path]::AltDirectorySeparatorChar)
    $rootLength = [IO.Path]::GetPathRoot($Root).Length
    while ($Root.Length -gt $rootLength -and $separators -contains $Root[$Root.Length - 1]) {
        $Root = $Root.Substring(0, $Root.Length - 1)
    }
    # The same folder reached through a link, a junction, a substituted drive
    # or a short name is still one folder, with one lock.
    $Root = Resolve-FinalPath $Root
    $data = [IO.Path]::Combine($Root, $DataFolderName)
    $managed = [IO.Path]::Combine($data, $ManagedFolderName)
    $live = [IO.Path]::Combine($Root, $LivePatchFolderName)
    $scriptRoot = $PSScriptRoot
    return New-Object PSObject -Property @{
        Game = $Root
        Exe = [IO.Path]::Combine($Root, $GameExeName)
        Bundle = [IO.Path]::Combine($data, $BundleName)
        Managed = $managed
        Runtime = [IO.Path]::Combine($managed, $RuntimeName)
        Live = $live
        Root = $scriptRoot
        Payload = [IO.Path]::Combine($scriptRoot, 'payload')
        Fonts = [IO.Path]::Combine($scriptRoot, 'fonts')
        AssetList = [IO.Path]::Combine($scriptRoot, 'gui-files.json')
        Backup = $null
    }
}

function Invoke-Main {
    $paths = Get-GamePaths $GameRoot
    $manifestPath = [IO.Path]::Combine($paths.Payload, 'manifest.json')
    $manifest = ConvertFrom-Json ([IO.File]::ReadAllText($manifestPath, [Text.Encoding]::UTF8))
    $build = [string](Get-Field $manifest 'build' 'Invalid patch manifest.')
    # The build number names a folder, so it must be nothing but digits.
    if ($build -notmatch '^[0-9]+$') { throw 'Invalid patch manifest.' }
    $paths.Backup = [IO.Path]::Combine($paths.Live, 'backup-' + $build)

    # One installer per game folder for this user: the key is the upper-cased
    # path, so two spellings of one folder on a case-insensitive disk collide.
    $sha = [Security.Cryptography.SHA256]::Create()
    try {
        $key = [BitConverter]::ToString($sha.ComputeHash([Text.Encoding]::UTF8.GetBytes($paths.Game.ToUpperInvariant()))).Replace('-', '')
    } finally {
        $sha.Dispose()
    }
    $mutexName = 'Local\PelloLocalization-' + $key
    $mutex = New-Object System.Threading.Mutex($false, $mutexName)
    $owned = $false
    try {
        try {
            $owned = $mutex.WaitOne(0)
        } catch [System.Threading.AbandonedMutexException] {
            # Its last owner died without letting go; it is ours now.
            $owned = $true
        }
        if (-not $owned) { throw 'Another patch installer is running.' }
        try {
            $message = Invoke-Patch $paths $manifest
        } finally {
            Remove-Temporaries
        }
        Write-Line $message
    } finally {
        if ($owned) { $mutex.ReleaseMutex() }
        $mutex.Dispose()
    }
}

$exitCode = 0
try {
    Invoke-Main
} catch {
    Write-ErrorLine (Get-ErrorText $_)
    $exitCode = 1
}
exit $exitCode
