# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion of korvel-cli: its commands, each command's options, and
# file names elsewhere.
_korvel_cli()
{
    local cur prev commands options
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    commands="chip soak info render convert play"
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    case ${COMP_WORDS[1]} in
    chip) options="--reg --seconds --machine --clock -o --output --raw --bits --play --buffers --rate --oversample --clock-skip --exact-timing --timing --output-stage --seed" ;;
    soak) options="--seconds --setup --buffers --seed --exact-timing --timing --output-stage" ;;
    info) options="--json" ;;
    render) options="-o --output -d --dir --name --format -j --jobs --loops --seconds --fade-in --fade-out --stereo --stems --bank --tuning --raw --bits --rate --oversample --clock-skip --exact-timing --timing --output-stage --seed --no-effects --song --subtune --all-songs --all-subtunes" ;;
    convert) options="-o --output --bank --tuning --song --subtune" ;;
    play) options="--loop --repeats --buffers --rate --oversample --clock-skip --exact-timing --timing --output-stage --seed --no-effects --song --subtune" ;;
    *) return ;;
    esac
    options="$options -h --help --version"
    case $prev in
    -o|--output|--bank) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -d|--dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "wav flac ogg opus mp3" -- "$cur")); return ;;
    --machine) COMPREPLY=($(compgen -W "atari amstrad spectrum" -- "$cur")); return ;;
    --rate) COMPREPLY=($(compgen -W "11025 22050 44100 48000 96000 192000" -- "$cur")); return ;;
    --bits) COMPREPLY=($(compgen -W "16 24" -- "$cur")); return ;;
    --timing) COMPREPLY=($(compgen -W "exact classic" -- "$cur")); return ;;
    --output-stage) COMPREPLY=($(compgen -W "hifi classic" -- "$cur")); return ;;
    --reg|--clock|--seconds|--buffers|--oversample|--clock-skip|--seed|--setup|--name|-j|--jobs|--loops|--fade-in|--fade-out|--repeats|--song|--subtune)
        return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _korvel_cli korvel-cli
