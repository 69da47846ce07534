# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion of korvel-cli: its commands and each command's options.
set -l commands chip soak info render convert play
complete -c korvel-cli -f -n "not __fish_seen_subcommand_from $commands" -a chip -d 'render a register setting, or play it'
complete -c korvel-cli -f -n "not __fish_seen_subcommand_from $commands" -a soak -d 'play for a while, counting underruns'
complete -c korvel-cli -f -n "not __fish_seen_subcommand_from $commands" -a info -d 'describe score files'
complete -c korvel-cli -f -n "not __fish_seen_subcommand_from $commands" -a render -d 'render a score file to a sound file'
complete -c korvel-cli -f -n "not __fish_seen_subcommand_from $commands" -a convert -d 'convert a score file'
complete -c korvel-cli -f -n "not __fish_seen_subcommand_from $commands" -a play -d 'play score files as a playlist'
complete -c korvel-cli -s h -l help -d 'show the help'
complete -c korvel-cli -l version -d 'show the version'

function __korvel_cli_for -a command
    __fish_seen_subcommand_from $command
end
# Options of the commands that render.
for c in chip render play
    complete -c korvel-cli -n "__korvel_cli_for $c" -x -l rate -a '11025 22050 44100 48000 96000 192000' -d 'output rate in Hz'
    complete -c korvel-cli -n "__korvel_cli_for $c" -x -l oversample -a '1 2 4 8' -d 'oversampling factor'
    complete -c korvel-cli -n "__korvel_cli_for $c" -x -l clock-skip -d 'clock units per emulation step'
    complete -c korvel-cli -n "__korvel_cli_for $c" -x -l seed -d 'seed of the noise table'
end
for c in chip render play soak
    complete -c korvel-cli -n "__korvel_cli_for $c" -l exact-timing -d 'count periods against the chip clock'
    complete -c korvel-cli -n "__korvel_cli_for $c" -x -l timing -a 'exact classic' -d 'timing of the classic stage'
    complete -c korvel-cli -n "__korvel_cli_for $c" -x -l output-stage -a 'hifi classic' -d 'output stage'
end
complete -c korvel-cli -n '__korvel_cli_for chip' -x -l reg -d 'a register setting R=V'
complete -c korvel-cli -n '__korvel_cli_for chip soak render' -x -l seconds -d 'length in seconds'
complete -c korvel-cli -n '__korvel_cli_for chip' -x -l machine -a 'atari amstrad spectrum' -d 'chip clock of a machine'
complete -c korvel-cli -n '__korvel_cli_for chip' -x -l clock -d 'chip clock in Hz'
complete -c korvel-cli -n '__korvel_cli_for chip' -l play -d 'play instead of writing a file'
complete -c korvel-cli -n '__korvel_cli_for chip soak play' -x -l buffers -d 'frames queued ahead'
complete -c korvel-cli -n '__korvel_cli_for soak' -x -l setup -d 'output setup'
complete -c korvel-cli -n '__korvel_cli_for soak' -x -l seed -d 'seed of the noise table'
complete -c korvel-cli -n '__korvel_cli_for chip render convert' -r -s o -l output -d 'file to write'
complete -c korvel-cli -n '__korvel_cli_for info' -l json -d 'one JSON object per file'
complete -c korvel-cli -n '__korvel_cli_for render' -x -s d -l dir -a '(__fish_complete_directories)' -d 'folder of the sound files'
complete -c korvel-cli -n '__korvel_cli_for render' -x -l name -d 'name template of the files in the folder'
complete -c korvel-cli -n '__korvel_cli_for render' -x -l format -a 'wav flac ogg opus mp3' -d 'format of the files in the folder'
complete -c korvel-cli -n '__korvel_cli_for render' -x -s j -l jobs -d 'renders at once'
complete -c korvel-cli -n '__korvel_cli_for render' -x -l loops -d 'times through the loop'
complete -c korvel-cli -n '__korvel_cli_for render' -x -l fade-in -d 'fade in, seconds'
complete -c korvel-cli -n '__korvel_cli_for render' -x -l fade-out -d 'fade out, seconds'
complete -c korvel-cli -n '__korvel_cli_for render' -l stereo -d 'stereo output'
complete -c korvel-cli -n '__korvel_cli_for render' -l stems -d 'one file per channel too'
complete -c korvel-cli -n '__korvel_cli_for chip render' -l raw -d 'plain signed 16-bit PCM'
complete -c korvel-cli -n '__korvel_cli_for chip render' -x -l bits -a '16 24' -d 'sample size'
complete -c korvel-cli -n '__korvel_cli_for render convert' -r -l bank -d 'instrument bank of a tracker score'
complete -c korvel-cli -n '__korvel_cli_for render convert' -x -l tuning -a 'score 440' -d 'tuning of a tracker score'
complete -c korvel-cli -n '__korvel_cli_for render play' -l no-effects -d 'leave out the timer effects'
complete -c korvel-cli -n '__korvel_cli_for play' -l loop -d 'play the list again and again'
complete -c korvel-cli -n '__korvel_cli_for play' -x -l repeats -d 'times each file plays'
complete -c korvel-cli -n '__korvel_cli_for render convert play' -x -l song -d 'song N of a file of several'
complete -c korvel-cli -n '__korvel_cli_for render convert play' -x -l subtune -d 'subtune N (as --song)'
complete -c korvel-cli -n '__korvel_cli_for render' -l all-songs -d 'each song of a file as a file of its own'
complete -c korvel-cli -n '__korvel_cli_for render' -l all-subtunes -d 'each subtune as a file of its own (as --all-songs)'
