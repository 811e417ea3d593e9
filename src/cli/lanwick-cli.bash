# bash completion for lanwick-cli: the commands after lanwick-cli, each
# command's options after it, the options of every command anywhere.
_lanwick_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    local everywhere="--csv --json -q --help --version --" command="" valued="" flags="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        discover | host | ping | scanip | scanport | trace)
            command=${COMP_WORDS[i]}
            break
            ;;
        esac
    done
    case $command in
    ping) valued="-n -l -w -i" flags="-t --watch -4 -6" ;;
    trace) valued="-w -h -c -i -p" flags="--keep-going --report --watch --tcp -4 -6" ;;
    scanport) valued="-p -w" flags="--all -4 -6" ;;
    host) valued="" flags="-4 -6" ;;
    scanip) ;;
    discover) valued="-w" ;;
    *)
        mapfile -t COMPREPLY < <(compgen -W "discover host ping scanip scanport trace help -h $everywhere" -- "$current")
        return
        ;;
    esac
    # A value follows an option that takes one: nothing to offer for it.
    if [[ " $valued " == *" $previous "* ]]; then
        COMPREPLY=()
        return
    fi
    mapfile -t COMPREPLY < <(compgen -W "$valued $flags $everywhere" -- "$current")
}
complete -F _lanwick_cli lanwick-cli
