#!/usr/bin/env bash
# quorvel-page writing through symbolic links in folders that users share: a link in a sticky
# folder that everyone may write is followed only when it belongs to the writer or to the
# folder's owner, and never to a device. Every case runs as root and as nobody.
source "$(dirname "$0")/assert.sh"

# The links must belong to other users, which only root can give them.
need_root() {
    ((EUID == 0)) || skip "the links must belong to other users: run as root"
}

# The users of each run: the writer, and another user who owns neither the writer's files nor
# the shared folder.
writers=(root nobody)
declare -A other=([root]=nobody [nobody]=daemon)

# make_link OWNER FOLDER NAME TARGET: FOLDER/NAME, a link to TARGET that belongs to OWNER.
make_link() {
    ln -s "$4" "$2/$3"
    chown -h "$1" "$2/$3"
}

# folder MODE OWNER PATH: a folder with these bits and this owner.
folder() {
    mkdir -p "$3"
    chown "$2" "$3"
    chmod "$1" "$3"
}

# run_as WRITER ARG...: quorvel-page as that user.
run_as() {
    local writer=$1
    shift
    if [[ $writer == root ]]; then
        run_page "$@"
    else
        run_page --unprivileged "$@"
    fi
}

# Each case: the folder the link lies in (its bits and its owner), the link's owner, where the link
# leads ("page" is a page file of the writer's, "device" is /dev/null), and whether it is followed.
# "writer" and "other" stand for the users of the run.
LinksInSharedFoldersAreFollowedAsLinuxAllows() {
    local cases=(
        "1777 root   other  page   refused  another user's link in a sticky folder everyone may write"
        "1777 root   writer page   followed the writer's own link there"
        "1777 other  other  page   followed the link of the folder's owner"
        "0777 root   other  page   followed another user's link in a folder that is not sticky"
        "1775 writer other  page   followed another user's link in a sticky folder not everyone may write"
        "1777 root   writer device refused  the writer's own link there, to a device"
        "0755 writer writer device followed a link to a device in the writer's own folder"
    )
    need_root
    local writer row bits owner linker leads verdict what user_of
    reference_page demo "$fixtures/demo.html"
    page_args demo
    for writer in "${writers[@]}"; do
        for row in "${cases[@]}"; do
            read -r bits owner linker leads verdict what <<<"$row"
            trace="as $writer: $what"
            user_of() { case $1 in writer) echo "$writer" ;; other) echo "${other[$writer]}" ;; *) echo "$1" ;; esac; }
            rm -rf shared pages
            folder 0755 "$writer" pages
            echo "old page" >pages/page.html
            chown "$writer" pages/page.html
            folder "$bits" "$(user_of "$owner")" shared
            local target=$work/pages/page.html
            [[ $leads == device ]] && target=/dev/null
            make_link "$(user_of "$linker")" shared out.html "$target"
            run_as "$writer" "${args[@]}" --output "$work/shared/out.html"
            [[ -L shared/out.html && $(readlink shared/out.html) == "$target" ]] || fail "the link is gone"
            expect_folder shared out.html
            if [[ $verdict == refused ]]; then
                expect_status 1
                expect_stderr_has "Could not write \"$work/shared/out.html\": the symbolic link \"$work/shared/out.html\""
                [[ $leads == device ]] && expect_stderr_has "the device \"/dev/null\""
                expect_file pages/page.html "old page"
            else
                expect_status 0
                expect_stderr_empty
                [[ $leads == page ]] && expect_same pages/page.html "$fixtures/demo.html"
            fi
            [[ -c /dev/null ]] || fail "/dev/null is no longer a device"
            expect_folder pages page.html
        done
    done
}

# A chain of links: the link in the writer's own folder is followed, the next one, in a shared
# folder and another user's, is refused, and the message names that one.
ChainThroughASharedFolderNamesTheRefusedLink() {
    need_root
    local writer
    for writer in "${writers[@]}"; do
        trace="as $writer"
        rm -rf mine shared pages
        folder 0755 "$writer" mine
        folder 1777 root shared
        folder 0755 "$writer" pages
        echo "old page" >pages/page.html
        chown "$writer" pages/page.html
        make_link "${other[$writer]}" shared hop.html "$work/pages/page.html"
        make_link "$writer" mine out.html "$work/shared/hop.html"
        run_as "$writer" --rows 3 --output "$work/mine/out.html"
        expect_status 1
        expect_stderr_has "the symbolic link \"$work/shared/hop.html\" is not followed"
        expect_file pages/page.html "old page"
        expect_folder shared hop.html
        expect_folder mine out.html
    done
}

run_cases "$@"
